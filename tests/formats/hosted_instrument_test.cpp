// The core every format adapter builds on: it must play the bits the VST 2.4
// library plays, and keep and restore the whole state.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "formats/common/HostedInstrument.h"
#include "tests/support/VstPerformance.h"

namespace {

// A few notes, a bend and an all-notes-off, spread over blocks of uneven length.
const vstperformance::Performance kPhrase = {
    {
        {3, 0x90, 60, 100},
        {250, 0x91, 64, 80},
        {700, 0x90, 67, 127},
        {1500, 0xE0, 0x00, 0x50},
        {2100, 0x80, 60, 0},
        {2600, 0x90, 72, 1},
        {3300, 0x90, 64, 0},
        {4000, 0xB0, 123, 0},
        {4010, 0x90, 48, 90},
        {5999, 0x80, 48, 64},
    },
    {},
    {64, 1, 511, 300, 1024, 7, 900, 2000, 1193},  // 6000 frames
};

// Walks the blocks in order, keeping start as the first frame of the current block. Each message
// whose frame falls in [start, start + frames) is queued at its offset inside the block. For
// example, the second block starts at 64, and the 3-frame block starting at 65 is where frame 250
// arrives, at offset 185. The sizes sum to 6000, so frame 5999 lands at offset 1192 of the last
// block, which starts at 4807.
std::vector<float> renderHosted(formats::HostedInstrument& instrument) {
    std::vector<float> out;
    int32_t start = 0;
    for (int32_t frames : kPhrase.blocks) {
        for (const vstperformance::MidiMessage& note : kPhrase.midi) {
            if (note.frame >= start && note.frame < start + frames) {
                const uint8_t bytes[] = {note.status, note.data1, note.data2};
                instrument.addMidi(note.frame - start, bytes, sizeof bytes);
            }
        }
        // Each block renders into its own left and right buffers, which are then interleaved L, R,
        // so the result holds 2 × 6000 samples.
        std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
        instrument.render(left.data(), right.data(), frames);
        for (int32_t i = 0; i < frames; ++i) {
            out.push_back(left[static_cast<std::size_t>(i)]);
            out.push_back(right[static_cast<std::size_t>(i)]);
        }
        start += frames;
    }
    return out;
}

// Renders the same phrase, rate, block size and parameter setup through the library at
// ORRELUNE_PATH. An empty result means that run failed, and the returned error text is reported.
std::vector<float> renderLibrary(float sampleRate, int32_t blockSize, const std::vector<std::pair<int, float>>& setup) {
    std::string error;
    std::vector<float> out =
        vstperformance::renderWithVstLibrary(ORRELUNE_PATH, kPhrase, sampleRate, blockSize, setup, error);
    EXPECT_FALSE(out.empty()) << error;
    return out;
}

// Compares bit patterns rather than float values, so 0.0 against -0.0 or differing NaNs count as
// mismatches. The first differing sample stops the test and is named by its index.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << "sample " << i;
    }
}

class PlaysLikeTheLibrary : public testing::TestWithParam<float> {};

TEST_P(PlaysLikeTheLibrary, SameEventsSameFramesSameBits) {
    const float rate = GetParam();
    // The same index/value pairs go to the hosted instance before activate() and to the library
    // run, so both start from identical settings.
    const std::vector<std::pair<int, float>> setup = {{4, 0.2f}, {10, 0.9f}, {11, 0.7f}};
    formats::HostedInstrument instrument(rate, 2048);
    for (auto [index, value] : setup) instrument.setParameter(index, value);
    instrument.activate();
    const auto hosted = renderHosted(instrument);
    expectSameBits(hosted, renderLibrary(rate, 2048, setup));
    // Guards against a false pass where both sides match only because both rendered silence.
    bool sounded = false;
    for (float sample : hosted) sounded = sounded || sample != 0.0f;
    EXPECT_TRUE(sounded);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaysLikeTheLibrary, testing::Values(44100.0f, 48000.0f, 96000.0f));

// Index 12 and program 8 are expected to lie past the ends and give empty names rather than
// failing.
TEST(HostedInstrument, NamesValuesAndProgramsComeFromTheInstrument) {
    formats::HostedInstrument instrument(44100.0, 512);
    EXPECT_EQ(instrument.parameterName(0), "A Mode");
    EXPECT_EQ(instrument.parameterName(11), "Chorus");
    EXPECT_EQ(instrument.parameterName(12), "");
    EXPECT_EQ(instrument.programName(6), "Better Grand");
    EXPECT_EQ(instrument.programName(8), "");
    // A fresh instance must report each parameter at its default, with no program loaded over it.
    for (int32_t i = 0; i < formats::HostedInstrument::kParameterCount; ++i) {
        EXPECT_EQ(instrument.parameter(i), formats::HostedInstrument::defaultValue(i)) << i;
    }
    instrument.setProgram(6);
    EXPECT_EQ(instrument.program(), 6);
    instrument.setProgram(9);  // not a program: nothing changes
    EXPECT_EQ(instrument.program(), 6);
    EXPECT_FALSE(instrument.parameterText(10).empty());
}

// The saved state must carry the selected program, an edit newer than that program's record, and a
// renamed program. A state saved again from the restored copy must be byte-identical, and both
// copies must render the same bits.
TEST(HostedInstrument, StateRestoresTheSameSoundInAFreshInstance) {
    formats::HostedInstrument saved(48000.0, 512);
    saved.setProgram(3);
    saved.setParameter(10, 0.33f);  // an edit not yet in the program's record
    char name[] = "My Piano";
    saved.effect().setProgramName(name);
    const auto state = saved.saveState();
    ASSERT_FALSE(state.empty());

    formats::HostedInstrument restored(48000.0, 512);
    ASSERT_TRUE(restored.loadState(state.data(), state.size()));
    EXPECT_EQ(restored.program(), 3);
    EXPECT_EQ(restored.parameter(10), 0.33f);
    EXPECT_EQ(restored.programName(3), "My Piano");
    EXPECT_EQ(restored.saveState(), state);

    // Both instances are activated only after the state is in place, so the rendered sound
    // reflects the loaded state.
    saved.activate();
    restored.activate();
    expectSameBits(renderHosted(restored), renderHosted(saved));
}

// Three refused loads are tried: an unknown program number, a stream one byte short, and null
// data. Saving afterwards must give exactly the earlier bytes, so a refusal must not partly apply.
TEST(HostedInstrument, RefusedStateChangesNothing) {
    formats::HostedInstrument instrument(44100.0, 512);
    instrument.setProgram(2);
    const auto before = instrument.saveState();
    auto damaged = before;
    damaged[8] = 8;  // program 8 does not exist
    EXPECT_FALSE(instrument.loadState(damaged.data(), damaged.size()));
    EXPECT_FALSE(instrument.loadState(before.data(), before.size() - 1));
    EXPECT_FALSE(instrument.loadState(nullptr, 0));
    EXPECT_EQ(instrument.saveState(), before);
    EXPECT_EQ(instrument.program(), 2);
}

// A call on the effect, as a panel control makes it, must reach the listener exactly once with its
// index and value, and must also change the stored parameter.
TEST(HostedInstrument, PanelEditsReachTheListener) {
    struct Recorder : formats::InstrumentListener {
        std::vector<std::pair<int32_t, float>> edits;
        void parameterEdited(int32_t index, float value) override { edits.emplace_back(index, value); }
    } recorder;
    formats::HostedInstrument instrument(44100.0, 512);
    instrument.setListener(&recorder);
    instrument.effect().setParameterAutomated(5, 0.25f);  // what a panel control does
    ASSERT_EQ(recorder.edits.size(), 1u);
    EXPECT_EQ(recorder.edits[0], std::make_pair(5, 0.25f));
    EXPECT_EQ(instrument.parameter(5), 0.25f);
}

// A message queued before a zero-frame render with null buffers must not be dropped. It must sound
// in the next block exactly as it does when queued directly before that block.
TEST(HostedInstrument, ZeroFrameRendersKeepTheirEvents) {
    formats::HostedInstrument a(44100.0, 256), b(44100.0, 256);
    a.activate();
    b.activate();
    const uint8_t note[] = {0x90, 69, 127};
    a.addMidi(0, note, sizeof note);
    a.render(nullptr, nullptr, 0);
    b.addMidi(0, note, sizeof note);
    std::vector<float> la(256), ra(256), lb(256), rb(256);
    a.render(la.data(), ra.data(), 256);
    b.render(lb.data(), rb.data(), 256);
    expectSameBits(la, lb);
    EXPECT_NE(la[10], 0.0f);
}

}  // namespace
