#include "host/MidiEventList.h"

#include <cstddef>

std::size_t channelMessageLength(uint8_t status) {
    switch (status & 0xF0) {
        case 0x80:  // note off
        case 0x90:  // note on
        case 0xA0:  // key pressure
        case 0xB0:  // controller
        case 0xE0:  // pitch bend
            return 3;
        case 0xC0:  // program change
        case 0xD0:  // channel pressure
            return 2;
        default:
            return 0;
    }
}

MidiEventList::MidiEventList(int32_t capacity)
    : records_(static_cast<std::size_t>(capacity > 0 ? capacity : 1)),
      header_(kHeaderWords + records_.size()) {
    static_assert(offsetof(VstEvents, events) == kHeaderWords * sizeof(VstIntPtr),
                  "the event pointers follow a header of two words");
}

bool MidiEventList::add(int32_t frame, const uint8_t* bytes, std::size_t size) {
    if (!bytes || size == 0) return false;
    const std::size_t length = channelMessageLength(bytes[0]);
    if (length == 0 || size < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (bytes[i] & 0x80) return false;  // a status byte where data belongs
    }
    if (count_ == capacity()) {
        ++dropped_;
        return false;
    }
    VstMidiEvent& event = records_[static_cast<std::size_t>(count_++)];
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = frame < 0 ? 0 : frame;
    for (std::size_t i = 0; i < length; ++i) event.midiData[i] = static_cast<char>(bytes[i]);
    return true;
}

void MidiEventList::clear() {
    count_ = 0;
    dropped_ = 0;
}

void MidiEventList::limitOffsets(int32_t frames) {
    const int32_t last = frames > 0 ? frames - 1 : 0;
    for (int32_t i = 0; i < count_; ++i) {
        VstMidiEvent& event = records_[static_cast<std::size_t>(i)];
        if (event.deltaFrames > last) event.deltaFrames = last;
    }
}

VstEvents* MidiEventList::events() {
    auto* list = reinterpret_cast<VstEvents*>(header_.data());
    list->numEvents = count_;
    list->reserved = 0;
    // The pointers run on past the two that the declaration names, as in every
    // host's list, so they are written through the storage that holds them.
    auto* pointers = reinterpret_cast<VstEvent**>(header_.data() + kHeaderWords);
    for (int32_t i = 0; i < count_; ++i) {
        pointers[i] = reinterpret_cast<VstEvent*>(&records_[static_cast<std::size_t>(i)]);
    }
    return list;
}
