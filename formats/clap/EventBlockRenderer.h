// One CLAP process call played on the instrument: the block's note and MIDI
// events become the instrument's MIDI at their frames, and each parameter
// event cuts the block at its frame so the change is heard from that exact
// sample. A block without parameter events is rendered in one piece, as the
// VST 2.4 build renders it.
//
// Events from a careless host are tolerated: an event earlier than the one
// before it is taken at that earlier event's frame, a note or MIDI event at or
// past the block's end sounds on its last frame, a parameter event past the
// end applies after the last frame, and no render is longer than the block
// size announced at activation.
#pragma once

#include <array>
#include <cstdint>

#include "formats/clap/ClapAbi.h"
#include "formats/common/HostedInstrument.h"

namespace formats::clap {

// Receives each parameter event at the point of the block where it applies.
class ParameterSink {
public:
    virtual ~ParameterSink() = default;
    virtual void applyParameter(clap_id id, double value) = 0;
};

class EventBlockRenderer {
public:
    // As many as the instrument takes in one render.
    static constexpr int32_t kMaxPendingMidi = MidiEventList::kDefaultCapacity;

    explicit EventBlockRenderer(HostedInstrument& instrument)
        : instrument_(instrument) {}

    void setMaxFrames(uint32_t frames) { maxFrames_ = frames > 0 ? frames : 1; }

    // Audio thread. `events` may be null (no events).
    void process(const clap_input_events* events, float* left, float* right, uint32_t frames, ParameterSink& sink);

    // Parameter events alone, with no audio (flush): notes are not for this.
    static void applyParameters(const clap_input_events* events, ParameterSink& sink);

private:
    struct PendingMidi {
        uint32_t frame;
        uint8_t bytes[3];
        uint8_t size;
    };

    void queueMidi(uint32_t frame, const uint8_t* bytes, uint8_t size);
    void renderUpTo(uint32_t frame);
    void handMidiBefore(uint32_t frame);

    HostedInstrument& instrument_;
    uint32_t maxFrames_ = 1;
    // The block being rendered.
    float* left_ = nullptr;
    float* right_ = nullptr;
    uint32_t cursor_ = 0;  // frames already rendered
    std::array<PendingMidi, kMaxPendingMidi> pending_{};
    int32_t pendingCount_ = 0;
};

// The MIDI message a CLAP note event stands for; false when it stands for
// none (a wildcard key on a note-on, say). Velocities 0..1 map to 1..127: a
// CLAP note-on with velocity 0 is still a note-on.
bool noteEventToMidi(uint16_t type, const clap_event_note& note, uint8_t bytes[3]);

}  // namespace formats::clap
