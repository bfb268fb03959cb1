// Reads the MIDI events of an atom:Sequence as it lies in a host's buffer,
// trusting nothing in it but the size the sequence declares: an event whose
// header or body would reach past that size ends the reading.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>

namespace formats::lv2 {

struct MidiUrids {
    LV2_URID atomSequence = 0;
    LV2_URID midiEvent = 0;
    LV2_URID frameTime = 0;  // atom:frameTime: the unit of a sequence timed in frames
};

// Calls sink(frame, bytes, size) for each midi:MidiEvent of the sequence, in
// order, with the frame clamped to 0 .. frames - 1 (0 for a sequence that is
// not timed in frames). Returns the number of events passed on; a missing
// sequence or one of another type passes none.
template <typename Sink>
int readMidiEvents(const LV2_Atom_Sequence* sequence, const MidiUrids& urids, uint32_t frames, Sink&& sink);

namespace detail {
// The frame of an event, inside the block.
int32_t clampedFrame(int64_t time, uint32_t frames);
}  // namespace detail

template <typename Sink>
int readMidiEvents(const LV2_Atom_Sequence* sequence, const MidiUrids& urids, uint32_t frames, Sink&& sink) {
    if (!sequence || sequence->atom.type != urids.atomSequence) return 0;
    const std::size_t total = sequence->atom.size;  // the body: its own header, then the events
    if (total < sizeof(LV2_Atom_Sequence_Body)) return 0;
    // A sequence in beats (or any unit but frames) has no frame to place its
    // events at without the host's tempo; they sound at the block's start.
    const uint32_t unit = sequence->body.unit;
    const bool inFrames = unit == 0 || unit == urids.frameTime;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    std::size_t offset = sizeof(LV2_Atom_Sequence_Body);
    int passed = 0;
    while (total - offset >= sizeof(LV2_Atom_Event)) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        const std::size_t bodySize = event->body.size;
        if (bodySize > total - offset - sizeof(LV2_Atom_Event)) break;
        if (event->body.type == urids.midiEvent && bodySize > 0) {
            const int32_t frame = inFrames ? detail::clampedFrame(event->time.frames, frames) : 0;
            sink(frame, reinterpret_cast<const uint8_t*>(event + 1), bodySize);
            ++passed;
        }
        // Events are padded to 8 bytes; the padding may be missing after the last.
        const std::size_t step = sizeof(LV2_Atom_Event) + ((bodySize + 7u) & ~std::size_t{7});
        if (step > total - offset) break;
        offset += step;
    }
    return passed;
}

}  // namespace formats::lv2
