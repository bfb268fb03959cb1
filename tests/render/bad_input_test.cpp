// Every way the input can be wrong ends in one clear message that names the
// file or the option, a non-zero exit, and no output file, not even a
// half-written one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstring>
#include <map>
#include <thread>

#include "tests/render/RenderFixture.h"
#include "tools/render/PresetFile.h"

using midibytes::Track;

namespace {

// One refused invocation. It holds the text the tool must print, and the exit code it must end
// with.
struct BadInput {
    // Serves only as the generated test name, through the name lambda passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char* what;
    // Builds the arguments inside the test's folder, writing what files it needs.
    std::function<std::vector<std::string>(RenderFixture&)> arguments;
    // Compared only as a prefix of the error output, after "orrelune-render: ". So a message may
    // stop early, as the library-loading ones do before the system's own reason.
    const char* message;  // with "{}" standing for the test's folder
    // Only UsageError overrides this, with `render::kExitUsage`.
    int exitCode = render::kExitFailure;
};

// A one-track file holding a single note: note-on at tick 0 and its note-off 96 ticks later. It is
// written as good.mid by renderWith, and other cases cut it up or hand it over as a preset.
std::vector<uint8_t> goodMidi() {
    Track track;
    track.event(0, {0x90, 60, 100}).event(96, {0x80, 60, 0}).end();
    return midibytes::file(0, 96, {track});
}

// Builds a preset for `pluginId`. A Chunk form carries `chunkSize` zero bytes under one program
// named "x". A Parameters form carries one program for a Program kind and two for a Bank kind,
// each with `values` copies of 0.5. programCount is always 2, which TooFewPrograms relies on.
std::vector<uint8_t> presetBytes(int32_t pluginId, render::PresetKind kind, render::PresetForm form, std::size_t values,
                                 std::size_t chunkSize = 16) {
    render::PresetFile preset;
    preset.kind = kind;
    preset.form = form;
    preset.pluginId = pluginId;
    // A bank is stamped with format version 2 and a single program with 1.
    preset.formatVersion = kind == render::PresetKind::Bank ? 2 : 1;
    preset.programCount = 2;
    preset.parameterCount = static_cast<int32_t>(values);
    // In chunk form the program list still gets one entry, but with no values; the bytes travel in
    // `chunk` alone.
    if (form == render::PresetForm::Chunk) {
        preset.chunk.assign(chunkSize, 0);
        preset.programs.push_back({"x", {}});
    } else {
        for (int i = 0; i < (kind == render::PresetKind::Bank ? 2 : 1); ++i) {
            preset.programs.push_back({"x", std::vector<float>(values, 0.5f)});
        }
    }
    return render::serializePresetFile(preset);
}

constexpr int32_t kProbeId = 0x50726265;  // 'Prbe'

// Arguments rendering the good MIDI file with the probe, plus `extra`.
std::vector<std::string> renderWith(RenderFixture& f, std::vector<std::string> extra,
                                    const std::string& plugin = PROBE_SYNTH_PATH) {
    // good.mid is rewritten on every call. A case may therefore call this after writing other
    // files, and the snapshot taken later still includes it.
    f.writeFile("good.mid", goodMidi());
    // The output path is always the last argument. The Output* cases rely on this when they
    // overwrite `arguments.back()`.
    std::vector<std::string> arguments{"--plugin", plugin};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(f.path("good.mid"));
    arguments.push_back(f.path("out.wav"));
    return arguments;
}

std::vector<std::string> withPreset(RenderFixture& f, const std::vector<uint8_t>& bytes,
                                    const char* plugin = PROBE_SYNTH_PATH) {
    // writeFile returns the path it wrote, which goes straight in as the --preset value.
    return renderWith(f, {"--preset", f.writeFile("p.fxp", bytes)}, plugin);
}

// What the folder holds, file contents included: a refused output must not
// have touched any input. Only regular files are read, never a device.
std::map<std::string, std::string> folderSnapshot(const RenderFixture& f) {
    // Taken after the arguments are built and again after the run. Equal maps show the render
    // created no file, removed none and changed no byte of any input.
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder)) {
        // symlink_status does not follow links. A link to good.mid is therefore recorded as a
        // link, and the link loop in OutputLinkLoop does not make the scan throw.
        const auto status = std::filesystem::symlink_status(entry.path());
        std::string& content = snapshot[entry.path().filename().string()];
        if (std::filesystem::is_regular_file(status)) {
            std::ifstream in(entry.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), {});
        } else {
            // A fifo or device node is recorded only by its type number. Opening the fifo of
            // FlacIntoAPipe to read it would wait for a writer that never comes.
            content = "type " + std::to_string(static_cast<int>(status.type()));
        }
    }
    return snapshot;
}

// A device node of the given kind made in the test's folder: scratch nodes
// need the superuser, and the test is skipped without one.
bool makeDeviceNode(RenderFixture& f, const std::string& name, mode_t kind, unsigned major, unsigned minor) {
    // mknod fails for an ordinary user. The false return turns into an empty argument list, and
    // the test skips on that.
    return ::mknod(f.path(name).c_str(), kind | 0666, makedev(major, minor)) == 0;
}

constexpr unsigned kMemoryMajor = 1;  // the memory devices: null and full
constexpr unsigned kNullMinor = 3;
constexpr unsigned kFullMinor = 7;  // the device that is always full
constexpr unsigned kLoopMajor = 7;  // a loop block device never set up
constexpr unsigned kUnusedLoopMinor = 250;

std::string substitute(std::string text, const std::string& folder) {
    // Every "{}" is replaced. OutputFolderMissing, for example, needs both of its folder mentions
    // filled in.
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}")) text.replace(at, 2, folder);
    return text;
}

}  // namespace

class BadInputTest : public RenderFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, FailsWithAClearMessageAndLeavesNoOutput) {
    // The lambda may write input files and links into the folder before anything is run.
    const std::vector<std::string> arguments = GetParam().arguments(*this);
    if (arguments.empty()) GTEST_SKIP() << "making a scratch device node needs the superuser";
    // The snapshot is taken after the inputs exist, so anything that appears later can only come
    // from the render.
    const auto inputs = folderSnapshot(*this);
    const CommandResult result = runRender(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    const std::string expected = "orrelune-render: " + substitute(GetParam().message, folder.string());
    // rfind with position 0 succeeds only when `expected` starts the error output, so this is a
    // prefix check.
    EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err << "\nexpected: " << expected;
    // Nothing at all may go to standard output, not even a partial summary.
    EXPECT_TRUE(result.out.empty()) << result.out;
    // Equality also means no output file and no leftover temporary file.
    EXPECT_EQ(folderSnapshot(*this), inputs);
}

// Each case is named by its `what`, as the lambda at the end returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"MissingMidi",
                 [](RenderFixture& f) {
                     // nope.mid is never written, so opening it fails with ENOENT.
                     return std::vector<std::string>{"--plugin", PROBE_SYNTH_PATH, f.path("nope.mid"), f.path("o.wav")};
                 },
                 "{}/nope.mid: cannot open (No such file or directory)"},
        BadInput{"NotMidi",
                 [](RenderFixture& f) {
                     f.writeFile("text.mid", {'h', 'e', 'l', 'l', 'o'});
                     // No --plugin is given. The expected message is about the MIDI file alone.
                     return std::vector<std::string>{f.path("text.mid"), f.path("o.wav")};
                 },
                 "{}/text.mid: not a Standard MIDI File (it does not begin with an MThd header)"},
        BadInput{"TruncatedMidi",
                 [](RenderFixture& f) {
                     std::vector<uint8_t> bytes = goodMidi();
                     // Cutting 6 bytes leaves 6 of the first track's 12. The message places that
                     // chunk at byte 14, right after the header.
                     bytes.resize(bytes.size() - 6);
                     f.writeFile("cut.mid", bytes);
                     return std::vector<std::string>{f.path("cut.mid"), f.path("o.wav")};
                 },
                 "{}/cut.mid: track 1: the chunk at byte 14 claims 12 bytes but only 6 remain"},
        BadInput{"EventPastTrackEnd",
                 [](RenderFixture& f) {
                     std::vector<uint8_t> bytes = midibytes::header(0, 1, 96);
                     // FF 2F is the Standard MIDI File end-of-track meta event, which needs a
                     // length byte. Cutting the chunk after the 2F leaves that byte missing. The
                     // expected offset 26 is the 14 header bytes, 8 chunk-header bytes and the
                     // 4-byte note-on before it.
                     midibytes::append(bytes, Track().event(0, {0x90, 60, 100}).raw({0x10, 0xFF, 0x2F}).chunk());
                     f.writeFile("open.mid", bytes);
                     return std::vector<std::string>{f.path("open.mid"), f.path("o.wav")};
                 },
                 "{}/open.mid: track 1: the event at byte 26 runs past the end of its track"},
        BadInput{"LibraryThatDoesNotLoad",
                 [](RenderFixture& f) {
                     f.writeFile("fake.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
                     // The file exists but is not a shared library, so loading it fails and the
                     // system's reason follows the "(".
                     return renderWith(f, {}, f.path("fake.so"));
                 },
                 "{}/fake.so: cannot load the library ("},
        BadInput{"MissingLibrary", [](RenderFixture& f) { return renderWith(f, {}, "/nonexistent/synth.so"); },
                 "/nonexistent/synth.so: cannot load the library ("},
        BadInput{"NoEntryPoint", [](RenderFixture& f) { return renderWith(f, {}, NO_ENTRY_PATH); },
                 NO_ENTRY_PATH ": not a VST 2.4 plug-in (no VSTPluginMain or main entry point)"},
        BadInput{"NotAnInstrument", [](RenderFixture& f) { return renderWith(f, {}, PROBE_EFFECT_PATH); },
                 PROBE_EFFECT_PATH ": the plug-in is an effect, not an instrument"},
        BadInput{"UnknownProgram",
                 [](RenderFixture& f) {
                     // "Loud" is not a number and names no program, so the message lists all three
                     // of the probe's programs.
                     return renderWith(f, {"--program", "Loud"});
                 },
                 "--program \"Loud\": no such program; the programs are 0 \"Init\", 1 \"Soft\", 2 \"Bright\""},
        BadInput{"ProgramOutOfRange",
                 [](RenderFixture& f) {
                     // "3" is read as an index. The probe's programs run from 0 to 2, so 3 is one
                     // past the end.
                     return renderWith(f, {"--program", "3"});
                 },
                 "--program 3: the plug-in has programs 0 to 2"},
        BadInput{"UnknownParameter",
                 [](RenderFixture& f) {
                     // The name is unknown to the probe, so the message lists every parameter it
                     // has, in order.
                     return renderWith(f, {"--param", "Volume=1"});
                 },
                 "--param \"Volume\": no such parameter; the parameters are \"Gain\", \"Release\", \"Shape\", "
                 "\"Drone\""},
        BadInput{"MissingPreset",
                 [](RenderFixture& f) {
                     // The path is built but the file is never written.
                     return renderWith(f, {"--preset", f.path("none.fxp")});
                 },
                 "{}/none.fxp: cannot open (No such file or directory)"},
        BadInput{"NotAPreset", [](RenderFixture& f) { return withPreset(f, goodMidi()); },
                 "{}/p.fxp: not a preset file (it does not begin with 'CcnK')"},
        BadInput{"PresetOfAnotherPlugin",
                 [](RenderFixture& f) {
                     // The ID differs from kProbeId. The message gives both IDs as four
                     // characters.
                     return withPreset(
                         f, presetBytes(0x51564F52, render::PresetKind::Program, render::PresetForm::Chunk, 4));
                 },
                 "{}/p.fxp: made for the plug-in with ID 'QVOR', not for this one ('Prbe')"},
        BadInput{"ChunkOfTheWrongSize",
                 [](RenderFixture& f) {
                     // The same chunk at the default 16 bytes passes elsewhere
                     // (OutputIsAHardLinkOfThePreset). At 20 bytes the probe refuses it.
                     return withPreset(
                         f, presetBytes(kProbeId, render::PresetKind::Program, render::PresetForm::Chunk, 4, 20));
                 },
                 "{}/p.fxp: the plug-in refused its 20-byte program chunk (wrong size or content for this plug-in)"},
        BadInput{"BankChunkOfTheWrongSize",
                 [](RenderFixture& f) {
                     // A bank built as Chunk form with a 64-byte chunk, which the probe refuses.
                     return withPreset(
                         f, presetBytes(kProbeId, render::PresetKind::Bank, render::PresetForm::Chunk, 4, 64));
                 },
                 "{}/p.fxp: the plug-in refused its 64-byte bank chunk"},
        BadInput{"TooFewValues",
                 [](RenderFixture& f) {
                     // PROBE_PARAMS_PATH keeps plain parameter values. Three values against its
                     // four are refused.
                     return withPreset(
                         f, presetBytes(kProbeId, render::PresetKind::Program, render::PresetForm::Parameters, 3),
                         PROBE_PARAMS_PATH);
                 },
                 "{}/p.fxp: holds 3 parameter values but the plug-in has 4"},
        BadInput{"TooFewPrograms",
                 [](RenderFixture& f) {
                     // A Parameters-form bank always holds two programs here, one fewer than the
                     // plug-in's three.
                     return withPreset(
                         f, presetBytes(kProbeId, render::PresetKind::Bank, render::PresetForm::Parameters, 4),
                         PROBE_PARAMS_PATH);
                 },
                 "{}/p.fxp: holds 2 programs but the plug-in has 3"},
        BadInput{"ChunkForAPluginWithoutChunks",
                 [](RenderFixture& f) {
                     // The same chunk preset, aimed at the plug-in built without chunk support.
                     return withPreset(f,
                                       presetBytes(kProbeId, render::PresetKind::Program, render::PresetForm::Chunk, 4),
                                       PROBE_PARAMS_PATH);
                 },
                 "{}/p.fxp: holds a chunk, but the plug-in keeps no chunks"},
        BadInput{"OutputFolderMissing",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // Only the output moves into a folder that does not exist. Everything else is
                     // a normal render.
                     arguments.back() = f.path("missing/out.wav");
                     return arguments;
                 },
                 "{}/missing/out.wav: cannot write in {}/missing (No such file or directory)"},
        BadInput{"OutputIsAFolder",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // The output is the test's folder itself, and the message names just that
                     // folder.
                     arguments.back() = f.folder.string();
                     return arguments;
                 },
                 "{}: is a folder, not a file name"},
        BadInput{"OutputIsTheMidiFile",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     arguments.back() = f.path("good.mid");
                     return arguments;
                 },
                 "{}/good.mid: is the same file as the MIDI file {}/good.mid; an input is never overwritten"},
        BadInput{"OutputLinksToTheMidiFile",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // The relative target resolves inside the folder. The link is made after
                     // good.mid exists, so it points at the real MIDI file.
                     std::filesystem::create_symlink("good.mid", f.path("out.wav"));
                     return arguments;
                 },
                 "{}/out.wav: is the same file as the MIDI file {}/good.mid; an input is never overwritten"},
        BadInput{"OutputIsAHardLinkOfThePreset",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = withPreset(
                         f, presetBytes(kProbeId, render::PresetKind::Program, render::PresetForm::Chunk, 4));
                     // A hard link shares the preset's file under another name. Catching it takes
                     // comparing the files themselves, not their names, and the snapshot then
                     // holds out.wav with the preset's bytes.
                     std::filesystem::create_hard_link(f.path("p.fxp"), f.path("out.wav"));
                     return arguments;
                 },
                 "{}/out.wav: is the same file as the preset file {}/p.fxp; an input is never overwritten"},
        BadInput{"PresetSavedOverTheMidiFile",
                 [](RenderFixture& f) {
                     // The file to be written is the preset file, not the audio, and it is checked
                     // against the inputs just the same.
                     return renderWith(f, {"--save-preset", f.path("good.mid")});
                 },
                 "{}/good.mid: is the same file as the MIDI file {}/good.mid; an input is never overwritten"},
        BadInput{"PresetSavedOverThePlugin",
                 [](RenderFixture& f) {
                     // The library is copied into the folder so that the --plugin path and the
                     // --save-preset path are the same file.
                     std::filesystem::copy_file(PROBE_SYNTH_PATH, f.path("synth.so"));
                     return renderWith(f, {"--save-preset", f.path("synth.so")}, f.path("synth.so"));
                 },
                 "{}/synth.so: is the same file as the plug-in library {}/synth.so; an input is never overwritten"},
        BadInput{"OutputIsABlockDevice",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // An empty list tells the test body to skip.
                     if (!makeDeviceNode(f, "out.wav", S_IFBLK, kLoopMajor, kUnusedLoopMinor))
                         return std::vector<std::string>{};
                     return arguments;
                 },
                 "{}/out.wav: is a block device; output goes only to files, pipes, character devices or standard "
                 "output (-)"},
        BadInput{"OutputDeviceIsFull",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // Writing to the memory device with this minor always fails with ENOSPC. The
                     // failure therefore comes while writing the audio, after the file was opened.
                     if (!makeDeviceNode(f, "out.wav", S_IFCHR, kMemoryMajor, kFullMinor)) {
                         return std::vector<std::string>{};
                     }
                     return arguments;
                 },
                 "{}/out.wav: cannot write the audio (No space left on device)"},
        BadInput{"FlacIntoAPipe",
                 [](RenderFixture& f) {
                     // A fifo takes out.wav's place. FLAC is refused there, while the WAV formats
                     // are streamed into a pipe in PipeReceivesAWavStream.
                     std::vector<std::string> arguments = renderWith(f, {"--format", "flac24"});
                     ::mkfifo(f.path("out.wav").c_str(), 0666);
                     return arguments;
                 },
                 "{}/out.wav: FLAC cannot be written as a stream (to a pipe, a device or standard output); choose "
                 "wav16, wav24 or wav32f with --format"},
        BadInput{"OutputLinkLoop",
                 [](RenderFixture& f) {
                     std::vector<std::string> arguments = renderWith(f, {});
                     // out.wav and loop.wav point at each other, so resolving either one fails
                     // with ELOOP.
                     std::filesystem::create_symlink("loop.wav", f.path("out.wav"));
                     std::filesystem::create_symlink("out.wav", f.path("loop.wav"));
                     return arguments;
                 },
                 "{}/out.wav: too many levels of symbolic links"},
        BadInput{"PresetOfImpossibleSize",
                 [](RenderFixture& f) {
                     std::vector<uint8_t> bytes =
                         presetBytes(kProbeId, render::PresetKind::Program, render::PresetForm::Chunk, 4);
                     // All four size bytes become 0xFF. The expected 4294967303 equals 4294967295,
                     // the largest 32-bit value, plus 8.
                     std::fill_n(bytes.begin() + 4, 4, 0xFF);  // the header's size field
                     return withPreset(f, bytes);
                 },
                 "{}/p.fxp: the header announces 4294967303 bytes but only 76 are there"},
        BadInput{"PresetNameWithoutExtension",
                 [](RenderFixture& f) {
                     // A name without .fxp or .fxb cannot say whether one program or the bank is
                     // wanted, so it is refused.
                     return renderWith(f, {"--save-preset", f.path("sound")});
                 },
                 "{}/sound: a preset file needs the extension .fxp (one program) or .fxb (the whole bank)"},
        BadInput{"PresetInMissingFolder",
                 [](RenderFixture& f) {
                     // Only the folder missing from the preset's path is named in the message.
                     return renderWith(f, {"--save-preset", f.path("no/sound.fxp")});
                 },
                 "{}/no/sound.fxp: cannot write in {}/no"},
        BadInput{"UsageError",
                 [](RenderFixture& f) {
                     // The rate is given in words, so the parser refuses it with the usage exit
                     // code instead of the general failure.
                     return renderWith(f, {"--rate", "fast"});
                 },
                 "--rate fast: expected a whole number from 8000 to 384000", render::kExitUsage}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.what); });

using Interruption = RenderFixture;

TEST_F(Interruption, StopsAtTheNextBlockAndRemovesTheUnfinishedFile) {
    writeFile("good.mid", goodMidi());
    // The stop flag is raised before the render starts. The render must see it at its first check,
    // fail, and leave only the MIDI file behind.
    volatile std::sig_atomic_t stop = 1;
    const CommandResult result = runRender({"--plugin", PROBE_SYNTH_PATH, path("good.mid"), path("out.wav")}, &stop);
    EXPECT_EQ(result.exitCode, render::kExitFailure);
    EXPECT_EQ(result.err, "orrelune-render: interrupted\n");
    // Exactly the input remains: no out.wav and no temporary file.
    EXPECT_EQ(folderContents(), std::vector<std::string>{"good.mid"});
}

// Outputs that are not new regular files: written where they lead, never
// replaced by a file of their own.
struct OutputPlace {
    // Used only for the test name.
    const char* what;
    // Prepares the output in the test's folder; false when that needs the superuser.
    std::function<bool(RenderFixture&)> prepare;
    // Runs after a successful render. It checks that the output place kept its kind and got the
    // audio.
    std::function<void(RenderFixture&)> expect;
};

using std::filesystem::file_type;

// symlink_status reports a link as a link, not as what it points to.
file_type typeOf(const RenderFixture& f, const std::string& name) {
    return std::filesystem::symlink_status(f.path(name)).type();
}

// status follows links, so this gives the permissions of the file itself.
std::filesystem::perms permissionsOf(const RenderFixture& f, const std::string& name) {
    return std::filesystem::status(f.path(name)).permissions();
}

class OutputPlaceTest : public RenderFixture, public ::testing::WithParamInterface<OutputPlace> {};

TEST_P(OutputPlaceTest, IsWrittenWhereItLeads) {
    // prepare returns false only when mknod was refused.
    if (!GetParam().prepare(*this)) GTEST_SKIP() << "making a scratch device node needs the superuser";
    const CommandResult result = runRender(renderWith(*this, {}));
    EXPECT_EQ(result.exitCode, render::kExitSuccess) << result.err;
    GetParam().expect(*this);
    // A name containing ".part" would be a temporary file left after a successful render.
    for (const std::string& name : folderContents()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPlaceTest,
    ::testing::Values(OutputPlace{"CharacterDevice",
                                  [](RenderFixture& f) {
                                      // The null device takes the audio and discards it. It must
                                      // still be a character device afterwards, not replaced by a
                                      // regular file.
                                      return makeDeviceNode(f, "out.wav", S_IFCHR, kMemoryMajor, kNullMinor);
                                  },
                                  [](RenderFixture& f) { EXPECT_EQ(typeOf(f, "out.wav"), file_type::character); }},
                      OutputPlace{"SymbolicLink",
                                  [](RenderFixture& f) {
                                      // The target holds three junk bytes beforehand. It must be
                                      // overwritten with real audio through the link, and the link
                                      // must stay a link.
                                      f.writeFile("real.wav", {'o', 'l', 'd'});
                                      std::filesystem::create_symlink("real.wav", f.path("out.wav"));
                                      return true;
                                  },
                                  [](RenderFixture& f) {
                                      EXPECT_EQ(typeOf(f, "out.wav"), file_type::symlink);
                                      EXPECT_GT(readAudio(f.path("real.wav")).frames, 0);
                                  }},
                      OutputPlace{"LinkToAFileNotYetMade",
                                  [](RenderFixture& f) {
                                      // The link points at a name that does not exist yet. The
                                      // render must create made.wav as a regular file.
                                      std::filesystem::create_symlink("made.wav", f.path("out.wav"));
                                      return true;
                                  },
                                  [](RenderFixture& f) {
                                      EXPECT_EQ(typeOf(f, "out.wav"), file_type::symlink);
                                      EXPECT_EQ(typeOf(f, "made.wav"), file_type::regular);
                                  }},
                      OutputPlace{"FileWithItsOwnPermissions",
                                  [](RenderFixture& f) {
                                      // The file already exists with these modes, and they must
                                      // survive the render.
                                      f.writeFile("out.wav", {'o', 'l', 'd'});
                                      ::chmod(f.path("out.wav").c_str(), 0604);  // no umask makes this by itself
                                      return true;
                                  },
                                  [](RenderFixture& f) {
                                      // The old bytes are replaced by audio, but the mode bits
                                      // stay 0604.
                                      EXPECT_EQ(permissionsOf(f, "out.wav"), static_cast<std::filesystem::perms>(0604));
                                      EXPECT_GT(readAudio(f.path("out.wav")).frames, 0);
                                  }}),
    [](const ::testing::TestParamInfo<OutputPlace>& info) { return std::string(info.param.what); });

// A pipe gets the same samples a file would, as a WAV stream, and stays a pipe.
TEST_F(OutputPlaceTest, PipeReceivesAWavStream) {
    // The fifo must exist before the render, so the render finds a pipe and not a free name.
    ASSERT_EQ(::mkfifo(path("out.wav").c_str(), 0666), 0);
    std::string received;
    // The reader opens the fifo before the render does. Its open blocks until a writer appears,
    // and it reads until the last writer closes.
    std::thread reader([this, &received] {
        const int fd = ::open(path("out.wav").c_str(), O_RDONLY);
        char buffer[65536];
        // A failed open gives -1, and the read loop then ends at once on the error.
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
        ::close(fd);
    });
    const CommandResult result = runRender(renderWith(*this, {}));
    // Should the render not have opened the pipe, this open releases the reader.
    const int release = ::open(path("out.wav").c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking write-open of a fifo fails when no reader waits, so only a stuck reader gets
    // this descriptor.
    if (release >= 0) ::close(release);
    reader.join();
    EXPECT_EQ(result.exitCode, render::kExitSuccess) << result.err;
    EXPECT_EQ(typeOf(*this, "out.wav"), file_type::fifo);

    // The streamed bytes are saved so they can be decoded like a file.
    writeFile("streamed.wav", std::vector<uint8_t>(received.begin(), received.end()));
    // Removing the fifo lets the second render create a regular out.wav to compare against.
    std::filesystem::remove(path("out.wav"));
    ASSERT_EQ(runRender(renderWith(*this, {})).exitCode, render::kExitSuccess);  // now into a file
    const Audio streamed = readAudio(path("streamed.wav"));
    const Audio file = readAudio(path("out.wav"));
    EXPECT_EQ(streamed.samples, file.samples);
}

// Standard output as the output: a stream that other tools read from a pipe,
// with the summary moved to the error stream so it cannot mix with the audio.
TEST_F(OutputPlaceTest, StandardOutputFeedsAnotherTool) {
    std::vector<std::string> arguments = renderWith(*this, {"--format", "wav16"});
    arguments.back() = "-";
    // pipefail makes the pipeline fail when the render fails, and not only when sox does.
    std::string command = "set -o pipefail; " RENDER_EXECUTABLE;
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Each argument is single-quoted. The tool's error stream goes to summary.txt, while sox turns
    // the WAV on the pipe into piped.wav.
    command += " 2>" + path("summary.txt") + " | sox -V1 -t wav - " + path("piped.wav");
    // `std::system` returns 0 only when the whole bash pipeline succeeded.
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0) << command;

    arguments.back() = path("out.wav");
    ASSERT_EQ(runRender(arguments).exitCode, render::kExitSuccess);
    EXPECT_EQ(readAudio(path("piped.wav")).samples, readAudio(path("out.wav")).samples);
    std::ifstream summary(path("summary.txt"));
    std::string line;
    std::getline(summary, line);
    // With "-" as output, the summary's first line starts with "-: ".
    EXPECT_EQ(line.rfind("-: ", 0), 0u) << line;
}

// Closing the terminal, quitting and interrupting all stop the render and
// remove the unfinished file. The probe holds its first block until the
// signal has been sent, so the signal always arrives mid-render.
class StopSignalTest : public RenderFixture, public ::testing::WithParamInterface<int> {};

// The render runs as a real child process, so the signal reaches it and not the test.
TEST_P(StopSignalTest, RemovesTheUnfinishedFile) {
    const std::vector<std::string> arguments = renderWith(*this, {});
    const std::string release = path("release");
    // fork, then execv in the child. PROBE_HOLD_UNTIL tells the probe which file to wait for.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PROBE_HOLD_UNTIL", release.c_str(), 1);
        // execv needs a null-terminated array of writable pointers, hence the const_cast and the
        // nullptr at the end.
        std::vector<char*> argv{const_cast<char*>(RENDER_EXECUTABLE)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(RENDER_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    // Looks for a ".part" name in the folder, which marks a render in progress.
    auto unfinished = [this] {
        for (const std::string& name : folderContents()) {
            if (name.find(".part") != std::string::npos) return true;
        }
        return false;
    };
    // The temporary file appears before the first block, which the probe holds.
    int status = 0;
    // Polls every millisecond until the temporary file appears. The render is then open, held by
    // the probe at its first block.
    while (!unfinished()) {
        // WNOHANG gives 0 while the child still runs, and its pid once the child has ended.
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the render ended before it began";
        ::usleep(1000);
    }
    ::kill(child, GetParam());
    // Creating the release file lets the probe go on, so the render reaches the point where it
    // notices the signal.
    writeFile("release", {});
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The render must exit by itself with the failure code, not be killed by the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), render::kExitFailure);
    std::vector<std::string> left = folderContents();
    // Directory order is unspecified, so the list is sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"good.mid", "release"}));
}

// Runs once for each of SIGHUP, SIGQUIT, SIGINT and SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGHUP, SIGQUIT, SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // glibc's sigabbrev_np gives the name without the "SIG" prefix, such
                             // as "HUP", as the test name.
                             return std::string(sigabbrev_np(info.param));
                         });
