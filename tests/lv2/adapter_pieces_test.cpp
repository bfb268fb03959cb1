// The adapter's pieces on their own: reading MIDI from atom sequences that a
// host may have damaged, and the numbers and names the description writes.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formats/lv2/AtomMidiReader.h"
#include "formats/lv2/BundleDescription.h"

namespace {

using formats::lv2::MidiUrids;
using formats::lv2::readMidiEvents;

// The frame-time URID here is 3, matching the default `unit` of `sequenceOf`, so any other unit
// (such as 8 in the beats test) marks a sequence whose times are not in frames.
const MidiUrids kUrids{1, 2, 3};  // sequence, MIDI event, frame time

// One event as the host writes it: its time in frames, the URID of its body's type (2 is MIDI
// here), and the body bytes.
struct Event {
    int64_t frames;
    uint32_t type;
    std::vector<uint8_t> body;
};

// A sequence as a host lays it out, in 8-byte aligned storage.
std::vector<uint64_t> sequenceOf(const std::vector<Event>& events, uint32_t unit = 3) {
    // Room for the sequence header comes first; it is filled in last, once the total size is
    // known.
    std::vector<uint8_t> bytes(sizeof(LV2_Atom_Sequence));
    for (const Event& e : events) {
        LV2_Atom_Event header{};
        header.time.frames = e.frames;
        header.body.type = e.type;
        header.body.size = static_cast<uint32_t>(e.body.size());
        const auto* raw = reinterpret_cast<const uint8_t*>(&header);
        bytes.insert(bytes.end(), raw, raw + sizeof header);
        bytes.insert(bytes.end(), e.body.begin(), e.body.end());
        // Pads each event to 8 bytes. For example, the first event of three bytes ends at 16 + 16
        // + 3 = 35, and the next starts at 40.
        bytes.resize((bytes.size() + 7) & ~std::size_t{7});
    }
    LV2_Atom_Sequence sequence{};
    sequence.atom.type = kUrids.atomSequence;
    // The atom's size counts everything after its own 8-byte `LV2_Atom` header, including the
    // sequence body's unit and pad fields.
    sequence.atom.size = static_cast<uint32_t>(bytes.size() - sizeof(LV2_Atom));
    sequence.body.unit = unit;
    std::memcpy(bytes.data(), &sequence, sizeof sequence);
    // Copied into `uint64_t` storage so that the reader sees the atoms 8-byte aligned, as the
    // helper's comment requires.
    std::vector<uint64_t> aligned((bytes.size() + 7) / 8);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    return aligned;
}

struct Read {
    int32_t frame;
    std::size_t size;
};

// Reads a block of `frames` frames and keeps only each event's frame and size, not its bytes.
std::vector<Read> readAll(const std::vector<uint64_t>& storage, uint32_t frames = 64) {
    std::vector<Read> read;
    readMidiEvents(reinterpret_cast<const LV2_Atom_Sequence*>(storage.data()), kUrids, frames,
                   [&](int32_t frame, const uint8_t*, std::size_t size) {
                       read.push_back({frame, size});
                   });
    return read;
}

// Type 9 is not the MIDI URID, so that event is dropped. The frames -5 and 5000 fall outside a
// 64-frame block, and 63 is its last frame.
TEST(AtomMidiReader, TakesMidiEventsAtTheirFramesInsideTheBlock) {
    const auto storage = sequenceOf({{0, 2, {0x90, 60, 100}},
                                     {7, 9, {1, 2, 3, 4}},  // not MIDI: skipped
                                     {-5, 2, {0x80, 60, 0}},
                                     {63, 2, {0xE0, 0, 64}},
                                     {5000, 2, {0xB0, 123, 0}}});
    const auto read = readAll(storage);
    ASSERT_EQ(read.size(), 4u);
    const int32_t expectedFrames[] = {0, 0, 63, 63};  // clamped to 0 .. 63
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].frame, expectedFrames[i]) << i;
}

TEST(AtomMidiReader, StopsAtWhatTheSequenceDoesNotHold) {
    auto overlong = sequenceOf({{1, 2, {0x90, 60, 100}}, {2, 2, {0x90, 62, 100}}});
    // Damages the first event, which starts right after the sequence header, so that nothing at
    // all is read.
    reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(overlong.data()) + sizeof(LV2_Atom_Sequence))
        ->body.size = 0xFFFFFFF0u;
    auto cut = sequenceOf({{1, 2, {0x90, 60, 100}}, {2, 2, {0x90, 62, 100}}});
    reinterpret_cast<LV2_Atom*>(cut.data())->size -= 12;  // the second event's body is cut off
    auto headerOnly = sequenceOf({});
    reinterpret_cast<LV2_Atom*>(headerOnly.data())->size = 4;  // not even the sequence's own header
    auto otherType = sequenceOf({{1, 2, {0x90, 60, 100}}});
    reinterpret_cast<LV2_Atom*>(otherType.data())->type = 7;
    const struct {
        const char* what;
        const std::vector<uint64_t>& storage;
        std::size_t events;
    } cases[] = {{"overlong event", overlong, 0},
                 {"cut sequence", cut, 1},
                 {"short header", headerOnly, 0},
                 {"another type", otherType, 0}};
    for (const auto& c : cases) EXPECT_EQ(readAll(c.storage).size(), c.events) << c.what;
    // A null sequence counts as zero events.
    EXPECT_EQ(readMidiEvents(nullptr, kUrids, 64, [](int32_t, const uint8_t*, std::size_t) {}), 0);
}

TEST(AtomMidiReader, EventsOfASequenceInBeatsSoundAtTheBlockStart) {
    // Unit 8 is not the frame-time URID, so the event's time of 20 is ignored.
    const auto read = readAll(sequenceOf({{20, 2, {0x90, 60, 100}}}, /*unit: beats*/ 8));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].frame, 0);
}

TEST(BundleDescription, DecimalsReadBackAsTheSameFloat) {
    // Includes the smallest denormal and the largest float below 1, which need many digits once
    // exponents are ruled out.
    for (float value : {0.0f, 1.0f, 0.5f, 0.01f, 0.3299997f, 0.8649993f, 1e-7f, 0.99999994f,
                        std::numeric_limits<float>::denorm_min()}) {
        const std::string text = formats::lv2::turtleDecimal(value);
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        float back = -1.0f;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

// Per these cases, letters are lowercased, runs of other characters become one underscore, ends
// are trimmed, and a leading digit gets "p_".
TEST(BundleDescription, PortSymbolsFollowTheParameterNames) {
    EXPECT_EQ(formats::lv2::portSymbol("A Mode"), "a_mode");
    EXPECT_EQ(formats::lv2::portSymbol("Velocity"), "velocity");
    EXPECT_EQ(formats::lv2::portSymbol(" 2 odd--names "), "p_2_odd_names");
}

}  // namespace
