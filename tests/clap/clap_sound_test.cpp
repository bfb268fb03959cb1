// The CLAP plug-in plays the VST 2.4 library's bits: the same notes at the
// same frames give the same samples, and a parameter event inside a block
// gives what the VST 2.4 library gives with the block cut at its frame.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/clap/ClapFixture.h"
#include "tests/support/VstPerformance.h"

namespace claptest {
namespace {

// One thing that happens in a performance, at a frame from its start: a
// MIDI message, or a parameter change when `parameter` is not negative.
struct Happening {
    uint32_t frame;
    uint8_t status = 0, data1 = 0, data2 = 0;
    int parameter = -1;
    float value = 0.0f;
};

Happening midi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2) { return {frame, status, data1, data2}; }
Happening change(uint32_t frame, int parameter, float value) { return {frame, 0, 0, 0, parameter, value}; }

// Notes, a bend, an all-notes-off and a note at the very last frame of a block.
const std::vector<Happening> kNotes = {
    midi(3, 0x90, 60, 100),   midi(250, 0x91, 64, 80),  midi(700, 0x90, 67, 127), midi(1500, 0xE0, 0x00, 0x50),
    midi(2100, 0x80, 60, 0),  midi(2600, 0x90, 72, 1),  midi(3300, 0x90, 64, 0),  midi(4000, 0xB0, 123, 0),
    midi(4010, 0x90, 48, 90), midi(4563, 0x90, 50, 70), midi(5999, 0x80, 48, 64),
};
const std::vector<uint32_t> kBlocks = {64, 1, 511, 300, 1024, 7, 900, 2000, 1193};  // 6000 frames
constexpr uint32_t kMaxBlock = 2048;

// The VST 2.4 library, with each host block cut at every parameter change
// inside it, so that the change lands on its frame.
Stereo renderVst(float rate, const std::vector<Happening>& happenings) {
    vstperformance::Performance piece;
    uint32_t start = 0;
    for (uint32_t frames : kBlocks) {
        std::vector<uint32_t> cuts = {start, start + frames};
        for (const Happening& h : happenings) {
            if (h.parameter >= 0 && h.frame > start && h.frame < start + frames) cuts.push_back(h.frame);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            piece.blocks.push_back(static_cast<int32_t>(cuts[c + 1] - cuts[c]));
        }
        start += frames;
    }
    for (const Happening& h : happenings) {
        const auto frame = static_cast<int32_t>(h.frame);
        if (h.parameter >= 0) {
            piece.changes.push_back({frame, h.parameter, h.value});
        } else {
            piece.midi.push_back({frame, h.status, h.data1, h.data2});
        }
    }
    std::string error;
    Stereo out;
    out.samples = vstperformance::renderWithVstLibrary(ORRELUNE_PATH, piece, rate, kMaxBlock, {}, error);
    EXPECT_FALSE(out.samples.empty()) << error;
    return out;
}

enum class Dialect { Midi, ClapNotes };

// The CLAP plug-in with the host's blocks whole; notes as MIDI or as CLAP note events.
Stereo renderClap(double rate, const std::vector<Happening>& happenings, Dialect dialect) {
    auto library = openLibrary();
    claphost::ClapHost host;
    auto instance = createInstance(*library, host);
    EXPECT_TRUE(instance->activate(rate, 1, kMaxBlock));
    EXPECT_TRUE(instance->startProcessing());
    Stereo out;
    uint32_t start = 0;
    for (uint32_t frames : kBlocks) {
        claphost::InputEvents events;
        for (const Happening& h : happenings) {
            if (h.frame < start || h.frame >= start + frames) continue;
            const uint32_t time = h.frame - start;
            const uint8_t kind = h.status & 0xF0;
            if (h.parameter >= 0) {
                events.addParameter(time, static_cast<clap_id>(h.parameter), h.value);
            } else if (dialect == Dialect::ClapNotes && (kind == 0x80 || (kind == 0x90 && h.data2 > 0))) {
                const uint16_t type = kind == 0x90 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
                events.addNote(time, type, h.data1, h.data2 / 127.0, h.status & 0x0F);
            } else if (dialect == Dialect::ClapNotes && kind == 0x90) {
                // A MIDI note-on of velocity 0 is a note-off; a CLAP note-on of velocity 0 is not.
                events.addNote(time, CLAP_EVENT_NOTE_OFF, h.data1, 0.0, h.status & 0x0F);
            } else {
                events.addMidi(time, h.status, h.data1, h.data2);
            }
        }
        std::vector<float> left(frames), right(frames);
        EXPECT_EQ(instance->process(&events, nullptr, left.data(), right.data(), frames), CLAP_PROCESS_CONTINUE);
        out.append(left, right);
        start += frames;
    }
    return out;
}

struct SoundCase {
    double rate;
    Dialect dialect;
};

class ClapSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(ClapSound, NotesPlayTheVstLibrarysBits) {
    const auto [rate, dialect] = GetParam();
    const Stereo clap = renderClap(rate, kNotes, dialect);
    const Stereo vst = renderVst(static_cast<float>(rate), kNotes);
    ASSERT_EQ(clap.samples.size(), vst.samples.size());
    EXPECT_EQ(firstDifference(clap, vst), -1);
    // Not a silent agreement.
    EXPECT_GT(*std::max_element(clap.samples.begin(), clap.samples.end()), 0.01f);
}

// Parameter changes inside blocks, some on the same frame as a note, two on
// one frame, one at a block's first frame; the sound parameters that act at
// once (volume, chorus, the modes) and one that acts through the envelopes.
TEST_P(ClapSound, ParameterEventsTakeEffectAtTheirFrame) {
    const auto [rate, dialect] = GetParam();
    std::vector<Happening> performance = kNotes;
    const std::vector<Happening> changes = {
        change(100, 10, 0.2f),  change(250, 9, 0.9f),   change(250, 11, 0.0f), change(576, 0, 1.0f),
        change(900, 8, 0.05f),  change(1500, 10, 0.8f), change(3000, 4, 1.0f), change(4010, 2, 0.7f),
        change(4563, 11, 0.6f), change(5998, 10, 0.4f),
    };
    performance.insert(performance.end(), changes.begin(), changes.end());
    // Within a frame the CLAP list keeps the order given: notes, then changes.
    std::stable_sort(performance.begin(), performance.end(),
                     [](const Happening& a, const Happening& b) { return a.frame < b.frame; });
    const Stereo clap = renderClap(rate, performance, dialect);
    const Stereo vst = renderVst(static_cast<float>(rate), performance);
    EXPECT_EQ(firstDifference(clap, vst), -1);
    // And the changes were heard: without them the sound differs.
    EXPECT_NE(firstDifference(clap, renderClap(rate, kNotes, dialect)), -1);
}

INSTANTIATE_TEST_SUITE_P(Rates, ClapSound,
                         ::testing::Values(SoundCase{44100.0, Dialect::Midi}, SoundCase{48000.0, Dialect::ClapNotes},
                                           SoundCase{96000.0, Dialect::Midi}, SoundCase{96000.0, Dialect::ClapNotes}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) +
                                    (info.param.dialect == Dialect::Midi ? "Midi" : "ClapNotes");
                         });

}  // namespace
}  // namespace claptest
