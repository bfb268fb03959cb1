// The player program against a private JACK server: a test client plays a
// phrase into its MIDI input and records its outputs, and every recorded
// period must equal, bit for bit, the plug-in rendered directly from the same
// events at the same frames in blocks of the server's period.
#include <jack/jack.h>
#include <signal.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ChildProcess.h"
#include "PhraseClients.h"
#include "PlayerRun.h"
#include "tools/host/EventList.h"
#include "tools/host/Host.h"
#include "tools/host/Plugin.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/SustainPedal.h"
#include "tools/render/SoundSetup.h"

namespace playertest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kControl = 0xB0;

// Chords, a note struck again under the pedal, a release under the pedal on
// one channel and a plain one on another, at frames that fall anywhere in a
// period. Sorted by frame.
std::vector<TimedMidi> pedalPhrase() {
    return {
        {0, {kNoteOn, 60, 100}},         {3, {kNoteOn, 64, 80}},      {5000, {kNoteOn | 1, 67, 90}},
        {9001, {kControl, 64, 127}},     {12345, {kNoteOff, 60, 64}}, {12346, {kNoteOn, 64, 0}},
        {15000, {kNoteOff | 1, 67, 40}}, {20000, {kNoteOn, 72, 110}}, {24100, {kNoteOff, 72, 64}},
        {26000, {kNoteOn, 60, 70}},      {30000, {kNoteOff, 60, 64}}, {40000, {0xE0, 0, 80}},
        {44257, {kControl, 64, 0}},      {50000, {kNoteOn, 48, 127}}, {60000, {kNoteOff, 48, 0}},
    };
}

constexpr uint32_t kRecordFrames = 80000;

struct AbsoluteMidi {
    jack_nframes_t frame;
    uint8_t status, data1, data2;
};

// The events the plug-in must have received, at JACK frame times.
std::vector<AbsoluteMidi> expectedEvents(const std::vector<TimedMidi>& phrase, jack_nframes_t start, bool pedal) {
    vsthost::SustainPedal filter(pedal);
    std::vector<AbsoluteMidi> events;
    for (const TimedMidi& event : phrase) {
        const jack_nframes_t frame = start + event.frame;
        filter.process(event.bytes[0], event.bytes[1], event.bytes[2], [&](uint8_t s, uint8_t d1, uint8_t d2) {
            events.push_back({frame, s, d1, d2});
        });
    }
    return events;
}

// Renders the plug-in from `firstFrame` on in blocks of `period`, with each
// event at its frame, and counts the recorded samples that differ.
struct Comparison {
    std::size_t periodsCompared = 0;
    std::size_t differingSamples = 0;
    std::string firstDifference;
    float peak = 0.0f;
};

Comparison compareWithDirectRender(const PhraseClients& clients, const std::vector<AbsoluteMidi>& events,
                                   jack_nframes_t firstFrame, jack_nframes_t period) {
    Comparison result;
    std::string error;
    auto library = vsthost::PluginLibrary::open(ORRELUNE_PLUGIN_PATH, error);
    vsthost::Host host;
    host.setRecording(false);
    auto plugin = library ? vsthost::Plugin::create(*library, host, error) : nullptr;
    if (!plugin) {
        result.firstDifference = error;
        return result;
    }
    plugin->dispatch(effOpen);
    plugin->setSampleRate(TestJackServer::kSampleRate);
    plugin->setBlockSize(static_cast<VstInt32>(period));
    render::settleFromProgramChunk(*plugin);
    plugin->resume();

    std::vector<float> left(period), right(period);
    float* outputs[2] = {left.data(), right.data()};
    vsthost::EventList list;
    std::size_t nextEvent = 0;
    jack_nframes_t block = firstFrame;
    auto renderBlock = [&] {
        list.clear();
        for (; nextEvent < events.size() && events[nextEvent].frame - block < period; ++nextEvent) {
            const AbsoluteMidi& e = events[nextEvent];
            list.addMidi(static_cast<VstInt32>(e.frame - block), e.status, e.data1, e.data2);
        }
        plugin->sendEvents(list);
        plugin->processReplacing(nullptr, outputs, static_cast<VstInt32>(period));
    };
    for (std::size_t recorded = 0; recorded < clients.recordedPeriods(); ++recorded) {
        // Frame times wrap at 32 bits; differences do not.
        const jack_nframes_t target = clients.periodFrames()[recorded];
        const auto ahead = static_cast<int32_t>(target - block);
        if (ahead < 0 || static_cast<uint32_t>(ahead) % period != 0) {
            // After an xrun the server's clock may move off the player's grid.
            ++result.differingSamples;
            result.firstDifference = "recorded period at frame " + std::to_string(target - firstFrame) +
                                     " is not on the player's grid of periods";
            break;
        }
        for (; block != target; block += period) renderBlock();
        renderBlock();
        const std::size_t at = recorded * period;
        for (jack_nframes_t i = 0; i < period; ++i) {
            const float heard[2] = {clients.left()[at + i], clients.right()[at + i]};
            const float rendered[2] = {left[i], right[i]};
            for (int side = 0; side < 2; ++side) {
                result.peak = std::max(result.peak, std::fabs(heard[side]));
                if (std::memcmp(&heard[side], &rendered[side], sizeof(float)) == 0) continue;
                if (result.differingSamples++ == 0) {
                    result.firstDifference = "frame " + std::to_string(block + i - firstFrame) + " side " +
                                             std::to_string(side) + ": player " + std::to_string(heard[side]) +
                                             ", direct " + std::to_string(rendered[side]);
                }
            }
        }
        block += period;
        ++result.periodsCompared;
    }
    plugin->suspend();
    return result;
}

jack_nframes_t firstPeriodFrame(const std::string& line) {
    return static_cast<jack_nframes_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
}

struct LiveRun {
    Comparison comparison;
    std::size_t periodsRecorded = 0;
    int xruns = 0;
    bool periodsLost = false;  // by the player: the direct render cannot know where
};

// One player session on a fresh server: the phrase played, recorded and
// compared, then the player stopped as a user stops it.
void playPhraseOnce(bool pedal, LiveRun& run) {
    TestJackServer server;
    ORRELUNE_REQUIRE_JACK_SERVER(server);
    ConfigFolder config;
    PhraseClients clients(server.name(), pedalPhrase(), kRecordFrames);
    ASSERT_TRUE(clients.opened());
    std::vector<std::string> options = {"--midi-in", clients.senderPort()};
    if (!pedal) options.push_back("--no-pedal");
    auto player = startPlayer(server, config, options);
    const std::optional<std::string> started = player->waitForLine("first period at JACK frame", seconds(30));
    ASSERT_TRUE(started) << player->errorText();
    std::string error;
    ASSERT_TRUE(clients.connectTo("orrelune-player", error)) << error << "\n" << player->errorText();
    ASSERT_TRUE(clients.play(seconds(60))) << "the server stopped running the test's clients";

    run.xruns = clients.xruns();
    run.comparison = compareWithDirectRender(clients, expectedEvents(pedalPhrase(), clients.phraseStart(), pedal),
                                             firstPeriodFrame(*started), server.periodFrames());
    run.periodsRecorded = clients.recordedPeriods();
    EXPECT_GT(run.comparison.peak, 0.01f) << "the phrase was not heard";

    player->signal(SIGINT);
    EXPECT_EQ(player->wait(seconds(30)), 0) << player->errorText();
    run.periodsLost = player->errorText().find(", lost 0 to a late server") == std::string::npos;
}

class LivePlay : public ::testing::TestWithParam<bool> {};

TEST_P(LivePlay, RecordedOutputIsTheDirectRenderBitForBit) {
    // The direct render plays every period from the player's first; a period
    // the player lost, or an xrun that moved the server's clock (its server
    // ran late on a busy machine, as under a sanitizer), leaves the chorus
    // elsewhere, so such a run is played again.
    constexpr int kAttempts = 5;
    LiveRun run;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        run = LiveRun{};
        playPhraseOnce(GetParam(), run);
        if (HasFatalFailure() || IsSkipped()) return;
        const bool serverRanLate = run.periodsLost || run.xruns > 0;
        if (run.comparison.differingSamples == 0 || !serverRanLate) break;
    }
    EXPECT_EQ(run.comparison.differingSamples, 0u)
        << run.comparison.firstDifference << " (" << run.xruns << " xruns during the run"
        << (run.periodsLost ? "; the player lost periods in every attempt" : "") << ")";
    EXPECT_EQ(run.comparison.periodsCompared, run.periodsRecorded);
}

INSTANTIATE_TEST_SUITE_P(Pedal, LivePlay, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithPedal" : "WithoutPedal"; });

TEST(PlayerProgram, ServerShutdownEndsThePlayerAndKeepsTheState) {
    TestJackServer server;
    ORRELUNE_REQUIRE_JACK_SERVER(server);
    ConfigFolder config;
    auto player = startPlayer(server, config, {"--program", "Jazzy"});
    ASSERT_TRUE(player->waitForLine("first period at JACK frame", seconds(30))) << player->errorText();
    server.stop();
    EXPECT_EQ(player->wait(seconds(30)), 1) << player->errorText();
    EXPECT_NE(player->errorText().find("the JACK server has gone away"), std::string::npos) << player->errorText();
    EXPECT_TRUE(std::filesystem::exists(config.stateFile()));
}

// A keyboard plugged in while the player runs shows up as a new hardware
// MIDI port; the player connects it without being asked.
TEST(PlayerProgram, ConnectsHardwareMidiPortsThatAppearLater) {
    TestJackServer server;
    ORRELUNE_REQUIRE_JACK_SERVER(server);
    ConfigFolder config;
    std::vector<std::string> arguments = {ORRELUNE_PLAYER_PATH, "--no-gui", "--server",
                                          server.name(),        "--plugin", ORRELUNE_PLUGIN_PATH};
    ChildProcess player(arguments, {config.environment()});
    ASSERT_TRUE(player.waitForLine("first period at JACK frame", seconds(30))) << player.errorText();

    jack_status_t status{};
    jack_client_t* keyboard =
        jack_client_open("usb-keyboard", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                         server.name().c_str());
    ASSERT_NE(keyboard, nullptr);
    jack_port_t* port = jack_port_register(keyboard, "midi_capture_1", JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0);
    jack_activate(keyboard);
    EXPECT_TRUE(player.waitForLine("MIDI from usb-keyboard:midi_capture_1", seconds(30))) << player.errorText();
    EXPECT_TRUE(jack_port_connected_to(port, "orrelune-player:midi_in"));
    jack_client_close(keyboard);
    player.signal(SIGINT);
    EXPECT_EQ(player.wait(seconds(30)), 0) << player.errorText();
}

// The server's period changes under the player: it suspends the plug-in,
// gives it the new block size and plays on.
TEST(PlayerProgram, PlaysOnAcrossAPeriodChange) {
    TestJackServer server;
    ORRELUNE_REQUIRE_JACK_SERVER(server);
    ConfigFolder config;
    std::vector<TimedMidi> notes;
    for (uint32_t frame = 0; frame < 40000; frame += 4000) {
        notes.push_back({frame, {kNoteOn, static_cast<uint8_t>(48 + frame / 1000), 100}});
        notes.push_back({frame + 3000, {kNoteOff, static_cast<uint8_t>(48 + frame / 1000), 64}});
    }
    PhraseClients clients(server.name(), notes, kRecordFrames);
    ASSERT_TRUE(clients.opened());
    auto player = startPlayer(server, config, {"--midi-in", clients.senderPort()});
    ASSERT_TRUE(player->waitForLine("first period at JACK frame", seconds(30))) << player->errorText();
    std::string error;
    ASSERT_TRUE(clients.connectTo("orrelune-player", error)) << error;

    jack_status_t status{};
    jack_client_t* control =
        jack_client_open("period-changer", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                         server.name().c_str());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(jack_set_buffer_size(control, 4 * server.periodFrames()), 0);
    EXPECT_EQ(jack_get_buffer_size(control), 4 * server.periodFrames());
    jack_client_close(control);

    ASSERT_TRUE(clients.play(seconds(60)));
    float peak = 0.0f;
    for (float sample : clients.left()) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f) << "nothing was heard after the change";
    player->signal(SIGINT);
    EXPECT_EQ(player->wait(seconds(30)), 0) << player->errorText();
}

TEST(PlayerProgram, ClearErrorsForNoServerNoDisplayAndAnUnknownPort) {
    TestJackServer server;
    ORRELUNE_REQUIRE_JACK_SERVER(server);
    ConfigFolder config;
    auto unknownPort = startPlayer(server, config, {"--midi-in", "nobody:midi_out"});
    EXPECT_EQ(unknownPort->wait(seconds(30)), 1);
    EXPECT_NE(unknownPort->errorText().find("no JACK port named \"nobody:midi_out\""), std::string::npos)
        << unknownPort->errorText();

    ChildProcess noDisplay(
        {ORRELUNE_PLAYER_PATH, "--no-connect", "--server", server.name(), "--plugin", ORRELUNE_PLUGIN_PATH},
        {config.environment(), "DISPLAY="});
    EXPECT_EQ(noDisplay.wait(seconds(30)), 1);
    EXPECT_NE(noDisplay.errorText().find("set DISPLAY, or play without a window with --no-gui"), std::string::npos)
        << noDisplay.errorText();

    server.stop();
    auto noServer = startPlayer(server, config, {});
    EXPECT_EQ(noServer->wait(seconds(30)), 1);
    EXPECT_NE(noServer->errorText().find("no JACK server named \"" + server.name() + "\" is running"),
              std::string::npos)
        << noServer->errorText();
    EXPECT_NE(noServer->errorText().find("jackd -n " + server.name() + " -d dummy"), std::string::npos);
}

}  // namespace
}  // namespace playertest
