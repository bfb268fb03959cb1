/*
 * Turns one CLAP process call into instrument calls. Events are walked in list order; note and
 * MIDI events are queued with their frame, while each parameter event first renders audio up to
 * its frame and then passes the value to the sink. renderUpTo and handMidiBefore share cursor_ and
 * the pending queue, which process resets at each block's start; queued MIDI due before a render
 * piece is handed over just before that piece. noteEventToMidi and the helpers above it map CLAP
 * note events to three-byte MIDI.
 */
#include "formats/clap/EventBlockRenderer.h"

#include <algorithm>
#include <cmath>

#include "host/MidiEventList.h"

namespace formats::clap {

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kReleaseVelocity = 64;

// The event as the given structure, or null when its header is not of the
// core space or is too short to hold that structure.
template <typename Event>
const Event* eventAs(const clap_event_header* header) {
    // The size check keeps the cast from reading fields the host did not provide.
    if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->size < sizeof(Event)) return nullptr;
    return reinterpret_cast<const Event*>(header);
}

uint32_t eventCount(const clap_input_events* events) {
    // A list lacking either function pointer counts as empty.
    return events && events->size && events->get ? events->size(events) : 0;
}

bool isNoteEvent(uint16_t type) {
    return type == CLAP_EVENT_NOTE_ON || type == CLAP_EVENT_NOTE_OFF || type == CLAP_EVENT_NOTE_CHOKE;
}

uint8_t midiVelocity(double velocity) {
    // A velocity of 0 or less becomes 1, so a note-on is never read as a MIDI note-off.
    if (!(velocity > 0.0)) return 1;  // also NaN
    // For example 0.5 gives lround(63.5) = 64, and 1.7 is capped to 127.
    return static_cast<uint8_t>(std::clamp<long>(std::lround(std::min(velocity, 1.0) * 127.0), 1, 127));
}

}  // namespace

bool noteEventToMidi(uint16_t type, const clap_event_note& note, uint8_t bytes[3]) {
    // Channels outside 0..15, the -1 wildcard included, fall back to channel 0.
    const uint8_t channel = static_cast<uint8_t>(note.channel >= 0 && note.channel < 16 ? note.channel : 0);
    const bool keyGiven = note.key >= 0 && note.key < 128;
    switch (type) {
        case CLAP_EVENT_NOTE_ON:
            if (!keyGiven) return false;
            bytes[0] = kNoteOn | channel;
            bytes[1] = static_cast<uint8_t>(note.key);
            bytes[2] = midiVelocity(note.velocity);
            return true;
        case CLAP_EVENT_NOTE_OFF:
        case CLAP_EVENT_NOTE_CHOKE:
            if (keyGiven) {
                bytes[0] = kNoteOff | channel;
                bytes[1] = static_cast<uint8_t>(note.key);
                // Releases always use the middle velocity, 64.
                bytes[2] = kReleaseVelocity;
                return true;
            }
            // Choking every key silences the instrument at once.
            if (type != CLAP_EVENT_NOTE_CHOKE) return false;
            bytes[0] = kController | channel;
            bytes[1] = kAllNotesOff;
            bytes[2] = 0;
            return true;
        default:
            return false;
    }
}

void EventBlockRenderer::process(const clap_input_events* events, float* left, float* right, uint32_t frames,
                                 ParameterSink& sink) {
    left_ = left;
    right_ = right;
    cursor_ = 0;
    pendingCount_ = 0;
    // A zero-frame block still gives frame 0, so queued events wait for the next block.
    const uint32_t lastFrame = frames > 0 ? frames - 1 : 0;
    uint32_t previous = 0;
    const uint32_t count = eventCount(events);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* header = events->get(events, i);
        if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
        // Times never go backwards: times 10, 4, 20 are taken as 10, 10, 20, keeping the queue in
        // frame order for handMidiBefore.
        const uint32_t time = std::max(header->time, previous);
        previous = time;
        uint8_t bytes[3];
        if (isNoteEvent(header->type)) {
            const auto* note = eventAs<clap_event_note>(header);
            // For example, in a 256-frame block a note at frame 300 is queued at frame 255.
            if (note && noteEventToMidi(header->type, *note, bytes)) queueMidi(std::min(time, lastFrame), bytes, 3);
        } else if (header->type == CLAP_EVENT_MIDI) {
            const auto* midi = eventAs<clap_event_midi>(header);
            // Messages whose first byte is not a channel status give length 0 and are dropped.
            const auto size = midi ? channelMessageLength(midi->data[0]) : 0;
            if (size > 0) queueMidi(std::min(time, lastFrame), midi->data, static_cast<uint8_t>(size));
        } else if (header->type == CLAP_EVENT_PARAM_VALUE) {
            if (const auto* change = eventAs<clap_event_param_value>(header)) {
                // Parameter times clamp to frames, not the last frame, so a change past the end
                // follows all of the block's audio.
                renderUpTo(std::min(time, frames));
                sink.applyParameter(change->param_id, change->value);
            }
        }
    }
    renderUpTo(frames);
    // Only a block of no frames leaves events behind: they sound at the start of the next.
    handMidiBefore(UINT32_MAX);
}

void EventBlockRenderer::applyParameters(const clap_input_events* events, ParameterSink& sink) {
    const uint32_t count = eventCount(events);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* header = events->get(events, i);
        if (!header || header->type != CLAP_EVENT_PARAM_VALUE) continue;
        if (const auto* change = eventAs<clap_event_param_value>(header)) {
            sink.applyParameter(change->param_id, change->value);
        }
    }
}

void EventBlockRenderer::queueMidi(uint32_t frame, const uint8_t* bytes, uint8_t size) {
    // Once the queue is full, further MIDI in this block is dropped.
    if (pendingCount_ >= kMaxPendingMidi) return;
    PendingMidi& entry = pending_[static_cast<std::size_t>(pendingCount_++)];
    entry.frame = frame;
    entry.size = size;
    std::copy(bytes, bytes + size, entry.bytes);
}

void EventBlockRenderer::handMidiBefore(uint32_t frame) {
    // Pending events are in frame order, so the ones due form a prefix.
    int32_t due = 0;
    while (due < pendingCount_ && pending_[static_cast<std::size_t>(due)].frame < frame) {
        const PendingMidi& entry = pending_[static_cast<std::size_t>(due)];
        // Offsets are relative to the piece starting at cursor_; events from a zero-frame block,
        // queued before it, clamp to 0.
        const uint32_t offset = entry.frame > cursor_ ? entry.frame - cursor_ : 0;
        instrument_.addMidi(static_cast<int32_t>(offset), entry.bytes, entry.size);
        ++due;
    }
    // The events not yet due move to the front, keeping their order.
    std::copy(pending_.begin() + due, pending_.begin() + pendingCount_, pending_.begin());
    pendingCount_ -= due;
}

void EventBlockRenderer::renderUpTo(uint32_t frame) {
    while (cursor_ < frame) {
        // For example, with maxFrames 512 and a render to 1200 from 0, the pieces are 0–512,
        // 512–1024 and 1024–1200, MIDI handed before each.
        const uint32_t end = std::min(frame, cursor_ + maxFrames_);
        handMidiBefore(end);
        instrument_.render(left_ + cursor_, right_ + cursor_, static_cast<int32_t>(end - cursor_));
        cursor_ = end;
    }
}

}  // namespace formats::clap
