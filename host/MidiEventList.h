// The events of one coming block as a host hands them to a plug-in: a
// VstEvents list of MIDI events with frame offsets. Its storage is set aside
// when the list is made, so filling it on the audio thread allocates nothing.
// The format adapters fill it inside the plug-in, the player as a host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/VstAbi.h"

class MidiEventList {
public:
    // A block rarely carries more than a few dozen events; past the capacity
    // the rest of a block's events are dropped (and counted) rather than
    // allocated for.
    static constexpr int32_t kDefaultCapacity = 512;

    explicit MidiEventList(int32_t capacity = kDefaultCapacity);

    // Adds a channel message (note, controller, pitch bend, ...) at a frame
    // offset. System messages and malformed ones are not for an instrument and
    // are ignored. Returns false when the message was not added.
    bool add(int32_t frame, const uint8_t* bytes, std::size_t size);

    int32_t size() const { return count_; }
    int32_t capacity() const { return static_cast<int32_t>(records_.size()); }
    bool empty() const { return count_ == 0; }
    // Messages refused since the last clear() because the list was full.
    int32_t dropped() const { return dropped_; }
    void clear();
    // Moves events at or past the end of a block of this many frames onto its
    // last frame, where the plug-in still takes them.
    void limitOffsets(int32_t frames);

    // The list for effProcessEvents, valid until the list changes.
    VstEvents* events();

    MidiEventList(const MidiEventList&) = delete;
    MidiEventList& operator=(const MidiEventList&) = delete;

private:
    // A VstEvents header (two words: the count and the reserved word) followed
    // by one event pointer a record, in word-aligned storage.
    static constexpr std::size_t kHeaderWords = 2;

    std::vector<VstMidiEvent> records_;
    std::vector<VstIntPtr> header_;
    int32_t count_ = 0;
    int32_t dropped_ = 0;
};

// The length of the channel message that starts with this status byte
// (2 or 3 bytes), or 0 for system messages and data bytes.
std::size_t channelMessageLength(uint8_t status);
