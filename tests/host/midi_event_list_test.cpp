// The event list the adapters and the player fill on the audio thread.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host/MidiEventList.h"

namespace {

// One table row: the raw bytes handed to add, and whether the list should keep them as an event.
struct MessageCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool taken;
};

// gtest calls this to print a parameter in failure messages, so only the case name is shown
// instead of the byte vector.
void PrintTo(const MessageCase& message, std::ostream* out) { *out << message.name; }

class MidiMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(MidiMessages, OnlyWholeChannelMessagesAreTaken) {
    MidiEventList list;
    const auto& message = GetParam();
    // add reports through its return value whether the message was kept; the frame offset 7 is
    // checked on the stored event below.
    EXPECT_EQ(list.add(7, message.bytes.data(), message.bytes.size()), message.taken);
    ASSERT_EQ(list.size(), message.taken ? 1 : 0);
    if (!message.taken) return;
    // The stored entry is read back as a VstMidiEvent through the VstEvents block the list
    // exposes.
    const auto* event = reinterpret_cast<const VstMidiEvent*>(list.events()->events[0]);
    EXPECT_EQ(event->type, kVstMidiType);
    EXPECT_EQ(event->deltaFrames, 7);
    for (std::size_t i = 0; i < 4; ++i) {
        // Bytes past the length channelMessageLength gives for the status byte must be zero, so
        // ProgramChangeTwoBytes expects {0xC0, 5, 0, 0} and ExtraBytesIgnored stores only the
        // first three bytes.
        const uint8_t expected = i < channelMessageLength(message.bytes[0]) ? message.bytes[i] : 0;
        EXPECT_EQ(static_cast<uint8_t>(event->midiData[i]), expected) << i;
    }
}

// The final lambda names each instantiation after its case, so a failure reads as e.g.
// Table/MidiMessages.OnlyWholeChannelMessagesAreTaken/CutShort.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiMessages,
    testing::Values(MessageCase{"NoteOn", {0x90, 60, 100}, true}, MessageCase{"NoteOffChannel16", {0x8F, 60, 0}, true},
                    MessageCase{"PitchBend", {0xE0, 0x00, 0x40}, true}, MessageCase{"Controller", {0xB3, 123, 0}, true},
                    MessageCase{"ProgramChangeTwoBytes", {0xC0, 5}, true},
                    MessageCase{"ExtraBytesIgnored", {0x90, 60, 100, 0x90}, true},
                    MessageCase{"CutShort", {0x90, 60}, false}, MessageCase{"DataByteFirst", {0x3C, 100, 0}, false},
                    MessageCase{"StatusWhereDataBelongs", {0x90, 0x90, 100}, false},
                    MessageCase{"SystemExclusive", {0xF0, 0x7E, 0xF7}, false}, MessageCase{"Clock", {0xF8}, false},
                    MessageCase{"Empty", {}, false}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(MidiEventList, ExtraEventsAreDroppedAndCounted) {
    MidiEventList list;
    const uint8_t note[] = {0x90, 60, 100};
    // Three adds past capacity: the first kDefaultCapacity events stay, and each refused add
    // counts as one drop.
    for (int32_t i = 0; i < MidiEventList::kDefaultCapacity + 3; ++i) list.add(i, note, sizeof note);
    EXPECT_EQ(list.size(), MidiEventList::kDefaultCapacity);
    EXPECT_EQ(list.dropped(), 3);
    EXPECT_EQ(list.events()->numEvents, MidiEventList::kDefaultCapacity);
    // clear resets the drop count as well as the events.
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.dropped(), 0);
}

TEST(MidiEventList, OffsetsStayInsideTheBlock) {
    MidiEventList list;
    const uint8_t note[] = {0x90, 60, 100};
    for (int32_t frame : {-5, 0, 63, 64, 1000}) list.add(frame, note, sizeof note);
    // Offsets are clamped into 0..63 for a 64-frame block: -5 becomes 0, while 64 and 1000 become
    // 63.
    list.limitOffsets(64);
    const VstEvents* events = list.events();
    const int32_t expected[] = {0, 0, 63, 63, 63};
    for (int32_t i = 0; i < events->numEvents; ++i) {
        // The pointers run past the two the declaration names, as in every host's list.
        const VstEvent* event = (&events->events[0])[i];
        EXPECT_EQ(event->deltaFrames, expected[i]) << i;
    }
}

}  // namespace
