/*
 * Turns a parsed MIDI file into one list of the messages the plug-in receives, each at its sample
 * frame. build converts ticks to frames through TempoMap, merges the tracks and keeps channel
 * messages and 0xF0 system-exclusive messages. It can pass note events through the sustain pedal,
 * and then appends note-offs for notes left sounding. The render loop then calls fillBlock block
 * by block; next_ is the shared cursor, so blocks must come in order, and finished() tells when
 * every event has been handed out.
 */
#include "tools/render/EventSchedule.h"

#include <algorithm>
#include <array>

#include "tools/host/SustainPedal.h"
#include "tools/render/TempoMap.h"

namespace render {

namespace {

constexpr uint8_t kReleaseVelocity = 64;  // the neutral note-off velocity

struct EventRef {
    // Points into the file's tracks, so the list is valid only while the file lives; build uses it
    // within the same call.
    const MidiEvent* event;
};

// Every event of every track, by tick; stable, so equal ticks keep track
// order and then file order.
std::vector<EventRef> mergeTracks(const MidiFile& file) {
    std::vector<EventRef> merged;
    for (const MidiTrack& track : file.tracks) {
        for (const MidiEvent& event : track.events) merged.push_back({&event});
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const EventRef& a, const EventRef& b) { return a.event->tick < b.event->tick; });
    return merged;
}

// Meta events describe the file and 0xF7 packets continue or escape data the
// plug-in cannot take as one message; the plug-in gets channel messages and
// complete system-exclusive messages.
bool reachesPlugin(const MidiEvent& event) {
    return event.kind == MidiEventKind::Channel || (event.kind == MidiEventKind::SysEx && event.status == 0xF0);
}

ScheduledEvent toScheduled(const MidiEvent& event, int64_t frame) {
    ScheduledEvent scheduled;
    scheduled.frame = frame;
    if (event.kind == MidiEventKind::SysEx) {
        scheduled.isSysEx = true;
        // The reader keeps the payload without its 0xF0 status byte, so that byte is put back in
        // front.
        scheduled.sysEx.reserve(event.payload.size() + 1);
        scheduled.sysEx.push_back(0xF0);
        scheduled.sysEx.insert(scheduled.sysEx.end(), event.payload.begin(), event.payload.end());
        return scheduled;
    }
    scheduled.status = event.status;
    scheduled.data1 = event.data1;
    scheduled.data2 = event.data2;
    return scheduled;
}

}  // namespace

std::optional<EventSchedule> EventSchedule::build(const MidiFile& file, uint32_t sampleRate, std::string& error,
                                                  bool sustainPedal) {
    const TempoMap tempo = TempoMap::fromFile(file);
    // The piece ends at the latest track end; the reader sets each track's endTick to the tick of
    // its last event, end-of-track included.
    uint64_t endTick = 0;
    for (const MidiTrack& track : file.tracks) endTick = std::max(endTick, track.endTick);

    EventSchedule schedule;
    schedule.endFrame_ = tempo.frameAt(endTick, sampleRate);
    // Whole seconds are compared. At 44100 Hz, an end frame of 4,000,000,000 is 90702 s, which is
    // over the 86400 s limit, and the message says 25 hours or more of at most 24.
    if (schedule.endFrame_ / sampleRate > kLongestPieceSeconds) {
        error = "the piece would last " + std::to_string(schedule.endFrame_ / sampleRate / 3600) +
                " hours or more; the renderer plays at most " + std::to_string(kLongestPieceSeconds / 3600);
        return std::nullopt;
    }
    // Frames are computed from each event's own tick, and the list keeps the merged tick order.
    for (const EventRef& ref : mergeTracks(file)) {
        if (reachesPlugin(*ref.event)) {
            schedule.events_.push_back(toScheduled(*ref.event, tempo.frameAt(ref.event->tick, sampleRate)));
        }
    }
    // The pedal pass runs first, so releaseHeldNotes counts the note-offs that pass actually left
    // in the list.
    if (sustainPedal) schedule.holdNotesUnderPedal();
    schedule.releaseHeldNotes();
    return schedule;
}

void EventSchedule::holdNotesUnderPedal() {
    // Released notes keep the frame of the event that released them.
    vsthost::SustainPedal pedal;
    // A fresh list, because the pedal answers through a callback that appends to it;
    // system-exclusive messages keep their place among the rest.
    std::vector<ScheduledEvent> played;
    played.reserve(events_.size());
    for (ScheduledEvent& event : events_) {
        if (event.isSysEx) {
            played.push_back(std::move(event));
            continue;
        }
        const int64_t frame = event.frame;
        pedal.process(event.status, event.data1, event.data2, [&](uint8_t status, uint8_t data1, uint8_t data2) {
            ScheduledEvent out;
            out.frame = frame;
            out.status = status;
            out.data1 = data1;
            out.data2 = data2;
            played.push_back(std::move(out));
        });
    }
    events_ = std::move(played);
}

void EventSchedule::releaseHeldNotes() {
    // Note-ons not yet matched by a note-off, per channel and key. A piece that
    // leaves notes held would otherwise sound on for as long as the plug-in
    // lets them.
    std::array<std::array<uint32_t, 128>, 16> held{};
    for (const ScheduledEvent& event : events_) {
        if (event.isSysEx) continue;
        // A note-on with velocity 0 is not counted up and falls to the next branch, where it
        // counts as a note-off. The count > 0 test keeps a note-off that has no note-on from
        // wrapping the unsigned count.
        const uint8_t kind = event.status & 0xF0;
        uint32_t& count = held[event.status & 0x0F][event.data1];
        if (kind == 0x90 && event.data2 > 0) {
            ++count;
        } else if ((kind == 0x80 || kind == 0x90) && count > 0) {
            --count;
        }
    }
    // Appends one release at endFrame_, after every existing event, for each unmatched note-on.
    // Example: two note-ons on channel 0 key 60 and one note-off leave a count of 1 and add one
    // 0x80 60 64.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t key = 0; key < 128; ++key) {
            for (uint32_t i = 0; i < held[channel][key]; ++i) {
                ScheduledEvent release;
                release.frame = endFrame_;
                release.status = static_cast<uint8_t>(0x80 | channel);
                release.data1 = key;
                release.data2 = kReleaseVelocity;
                events_.push_back(release);
                ++releasedAtEnd_;
            }
        }
    }
}

void EventSchedule::fillBlock(int64_t blockStart, int32_t frames, vsthost::EventList& list) {
    list.clear();
    const int64_t blockEnd = blockStart + frames;
    // next_ keeps its place between calls, so each event is handed out once. Example: a block at
    // 1024 of 512 frames takes the events before frame 1536, and one at frame 1300 gets offset
    // 276.
    for (; next_ < events_.size() && events_[next_].frame < blockEnd; ++next_) {
        const ScheduledEvent& event = events_[next_];
        const auto offset = static_cast<VstInt32>(std::max<int64_t>(event.frame - blockStart, 0));
        if (event.isSysEx) {
            list.addSysex(offset, event.sysEx);
        } else {
            list.addMidi(offset, event.status, event.data1, event.data2);
        }
    }
}

}  // namespace render
