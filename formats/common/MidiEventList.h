// The events of one coming block as the instrument takes them: a VstEvents
// list of MIDI events with frame offsets. Its storage is reserved once, so
// filling it on the audio thread allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/VstAbi.h"

namespace formats {

class MidiEventList {
public:
    // A block rarely carries more than a few dozen events; past this many the
    // rest of a block's events are dropped rather than allocated for.
    static constexpr int32_t kCapacity = 512;

    MidiEventList();

    // Adds a channel message (note, controller, pitch bend, ...) at a frame
    // offset. System messages and malformed ones are not for the instrument and
    // are ignored. Returns false when the message was not added.
    bool add(int32_t frame, const uint8_t* bytes, std::size_t size);

    int32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int32_t dropped() const { return dropped_; }
    void clear();
    // Moves events at or past the end of a block of this many frames onto its
    // last frame, where the instrument still takes them.
    void limitOffsets(int32_t frames);

    // The list for effProcessEvents, valid until the list changes.
    VstEvents* events();

private:
    std::array<VstMidiEvent, kCapacity> records_{};
    // A VstEvents header (two words: the count and the reserved word) followed
    // by kCapacity event pointers, in word-aligned storage.
    static constexpr std::size_t kHeaderWords = 2;
    std::array<VstIntPtr, kHeaderWords + kCapacity> header_{};
    int32_t count_ = 0;
    int32_t dropped_ = 0;
};

// The length of the channel message that starts with this status byte
// (1 to 3 bytes), or 0 for system messages and data bytes.
std::size_t channelMessageLength(uint8_t status);

}  // namespace formats
