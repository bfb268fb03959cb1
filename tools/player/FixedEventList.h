// An event list for effProcessEvents whose storage is set aside once, so that
// filling it on the audio thread never allocates: a VstEvents header with room
// for `capacity` pointers, and as many MIDI event records.
#pragma once

#include <cstdint>
#include <vector>

#include "host/VstAbi.h"

namespace player {

class FixedEventList {
public:
    explicit FixedEventList(std::size_t capacity);

    void clear() { header()->numEvents = 0; }
    // Adds a MIDI message at a frame offset; false (and nothing added) when full.
    bool addMidi(VstInt32 deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);

    std::size_t size() const { return static_cast<std::size_t>(header()->numEvents); }
    std::size_t capacity() const { return records_.size(); }
    VstEvents* events() { return header(); }

    FixedEventList(const FixedEventList&) = delete;
    FixedEventList& operator=(const FixedEventList&) = delete;

private:
    VstEvents* header() { return reinterpret_cast<VstEvents*>(headerStorage_.data()); }
    const VstEvents* header() const { return reinterpret_cast<const VstEvents*>(headerStorage_.data()); }

    std::vector<VstMidiEvent> records_;
    std::vector<VstIntPtr> headerStorage_;  // word-aligned room for the header and its pointers
};

}  // namespace player
