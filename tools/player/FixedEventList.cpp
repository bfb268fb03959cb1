/*
 * Lays out a VstEvents header in a word vector sized at construction. Each of its slots is pointed
 * once at one preallocated VstMidiEvent record, so addMidi only fills the next record and raises
 * numEvents.
 */
#include "tools/player/FixedEventList.h"

#include <cstring>

namespace player {

FixedEventList::FixedEventList(std::size_t capacity)
    : records_(capacity) {
    // The header's own two pointer slots plus one word for each further event.
    const std::size_t words = sizeof(VstEvents) / sizeof(VstIntPtr) + capacity;
    // The zero fill leaves unused slots null. The record pointers stay valid because records_ is
    // never resized after this.
    headerStorage_.assign(words, 0);
    VstEvents* list = header();
    list->numEvents = 0;
    list->reserved = 0;
    for (std::size_t i = 0; i < capacity; ++i) list->events[i] = reinterpret_cast<VstEvent*>(&records_[i]);
}

bool FixedEventList::addMidi(VstInt32 deltaFrames, uint8_t status, uint8_t data1, uint8_t data2) {
    VstEvents* list = header();
    const auto index = static_cast<std::size_t>(list->numEvents);
    if (index >= records_.size()) return false;
    VstMidiEvent& record = records_[index];
    // Clearing the whole record zeroes every field not set below, so nothing is left over from an
    // earlier period.
    std::memset(&record, 0, sizeof record);
    record.type = kVstMidiType;
    record.byteSize = sizeof(VstMidiEvent);
    record.deltaFrames = deltaFrames;
    record.midiData[0] = static_cast<char>(status);
    record.midiData[1] = static_cast<char>(data1);
    record.midiData[2] = static_cast<char>(data2);
    ++list->numEvents;
    return true;
}

}  // namespace player
