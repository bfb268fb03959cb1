// A sound saved with --save-preset and loaded with --preset renders the same
// audio, sample for sample, in both preset forms and both file kinds.
#include "tests/render/RenderFixture.h"
#include "tools/render/PresetFile.h"

using midibytes::Track;

namespace {

// Two keys struck together under running status; key 60 is released at tick 240 and key 64 100
// ticks later, both by note-ons of velocity zero.
std::vector<uint8_t> chord() {
    Track track;
    track.event(0, {0x90, 60, 100}).event(0, {64, 80}).event(240, {60, 0}).event(100, {64, 0}).end();
    return midibytes::file(0, 480, {track});
}

// One case: the probe plug-in to load and the preset file name, whose extension selects a program
// (.fxp) or a bank (.fxb) file, as the form test below shows.
struct RoundTrip {
    const char* plugin;
    const char* presetName;
};

}  // namespace

class PresetsRoundTrip : public RenderFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(PresetsRoundTrip, SavedThenLoadedSoundsTheSame) {
    const std::string midi = writeFile("chord.mid", chord());
    const std::string preset = path(GetParam().presetName);
    // The same options shape this render and are saved, so saved.wav is the sound the preset must
    // bring back.
    const CommandResult saved =
        runRender({"--plugin", GetParam().plugin, "--program", "Bright", "--param", "Gain=0.3", "--param",
                   "Release=0.4", "--save-preset", preset, "-f", "wav32f", midi, path("saved.wav")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const CommandResult loaded =
        runRender({"--plugin", GetParam().plugin, "--preset", preset, "-f", "wav32f", midi, path("loaded.wav")});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    // Rendered with no sound options, so the last check can show the preset changed something.
    const CommandResult plain = runRender({"--plugin", GetParam().plugin, "-f", "wav32f", midi, path("plain.wav")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    const Audio a = readAudio(path("saved.wav"));
    const Audio b = readAudio(path("loaded.wav"));
    // Lengths are compared first, so a length mismatch fails with its own message before the
    // sample comparison.
    ASSERT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.samples, b.samples);
    // And the preset made a difference: without it the sound is louder and shorter.
    EXPECT_NE(readAudio(path("plain.wav")).samples, a.samples);
}

// The form test below shows the synth probe saving chunks and the params probe saving lists of
// values, so these four cases cover both forms in both file kinds.
INSTANTIATE_TEST_SUITE_P(Forms, PresetsRoundTrip,
                         ::testing::Values(RoundTrip{PROBE_SYNTH_PATH, "chunk.fxp"},
                                           RoundTrip{PROBE_SYNTH_PATH, "chunk.fxb"},
                                           RoundTrip{PROBE_PARAMS_PATH, "values.fxp"},
                                           RoundTrip{PROBE_PARAMS_PATH, "values.fxb"}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // Test names may not hold a dot, so 'chunk.fxp' becomes 'chunk_fxp'.
                             const std::string name = info.param.presetName;
                             return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
                         });

using SavePreset = RenderFixture;

TEST_F(SavePreset, OverThePresetItWasLoadedFromEditsItInPlace) {
    const std::string midi = writeFile("chord.mid", chord());
    const std::string preset = path("edit.fxp");
    const std::vector<std::string> probe = {"--plugin", PROBE_SYNTH_PATH, "-f", "wav32f"};
    // Takes the options by value and puts the plug-in and format options in front, so each call
    // below lists only what differs.
    auto run = [&](std::vector<std::string> options) {
        options.insert(options.begin(), probe.begin(), probe.end());
        return runRender(options);
    };
    // No MIDI file is given, so this run only writes the preset.
    ASSERT_EQ(run({"--program", "Bright", "--save-preset", preset}).exitCode, 0);
    // Loads and saves the same path in one run; the checks below show the load takes effect before
    // the file is written over.
    const CommandResult edited = run({"--preset", preset, "--param", "Gain=0.3", "--save-preset", preset});
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    // The file now holds the edited sound: loading it plays what the edit played.
    ASSERT_EQ(run({"--preset", preset, midi, path("reloaded.wav")}).exitCode, 0);
    ASSERT_EQ(run({"--program", "Bright", "--param", "Gain=0.3", midi, path("direct.wav")}).exitCode, 0);
    ASSERT_EQ(run({"--program", "Bright", midi, path("unedited.wav")}).exitCode, 0);
    EXPECT_EQ(readAudio(path("reloaded.wav")).samples, readAudio(path("direct.wav")).samples);
    // Differing from the unedited Bright render shows the Gain edit reached the file, not only the
    // program choice.
    EXPECT_NE(readAudio(path("reloaded.wav")).samples, readAudio(path("unedited.wav")).samples);
}

TEST_F(SavePreset, WritesTheFormThePluginKeepsWithoutRendering) {
    struct Case {
        const char* plugin;
        const char* name;
        const char* type;
        std::size_t size;
    };
    // A program of four values as a 16-byte chunk or a list; three programs of
    // 24-byte names and four values as a 120-byte chunk or three lists.
    for (const Case& c :
         {Case{PROBE_SYNTH_PATH, "a.fxp", "FPCh", 60 + 16}, Case{PROBE_SYNTH_PATH, "a.fxb", "FBCh", 160 + 120},
          Case{PROBE_PARAMS_PATH, "b.fxp", "FxCk", 56 + 16},
          Case{PROBE_PARAMS_PATH, "b.fxb", "FxBk", 156 + 3 * (56 + 16)}}) {
        // With no MIDI file nothing renders, and the run prints nothing.
        const CommandResult result = runRender({"--plugin", c.plugin, "--save-preset", path(c.name)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(result.out.empty());
        std::ifstream in(path(c.name), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A program chunk adds a 4-byte size after the 56-byte header (60); a bank chunk does the
        // same after 156 (160).
        ASSERT_EQ(bytes.size(), c.size) << c.name;
        // Bytes 8 to 11 hold the type tag that tells program from bank and values from chunk.
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), c.type) << c.name;
    }
}

TEST_F(SavePreset, ABankBringsBackItsCurrentProgramAndProgramsChooseWithinIt) {
    const std::string bank = path("bank.fxb");
    // Program 2 is chosen by number and its gain edited before the bank is saved.
    ASSERT_EQ(
        runRender({"--plugin", PROBE_SYNTH_PATH, "--program", "2", "--param", "Gain=0.125", "--save-preset", bank})
            .exitCode,
        0);
    CommandResult listed = runRender({"--plugin", PROBE_SYNTH_PATH, "--preset", bank, "--list"});
    EXPECT_NE(listed.out.find(" 2  Bright   (current)"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(" 0  Gain      0.125000"), std::string::npos) << listed.out;
    // With --program beside --preset, Init is chosen from the loaded bank, and its gain reads 1.0,
    // so the 0.125 edit stayed with program 2.
    listed = runRender({"--plugin", PROBE_SYNTH_PATH, "--preset", bank, "--program", "Init", "--list"});
    EXPECT_NE(listed.out.find(" 0  Gain      1.000000"), std::string::npos) << listed.out;
}
