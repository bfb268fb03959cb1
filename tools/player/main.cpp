// orrelune-player: the instrument played live through JACK, without a
// sequencer. MIDI from a keyboard (or any JACK MIDI port) in, stereo out.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/Host.h"
#include "tools/host/Plugin.h"
#include "tools/host/PluginLibrary.h"
#include "tools/player/JackPlayer.h"
#include "tools/player/PlayerHost.h"
#include "tools/player/PlayerOptions.h"
#include "tools/player/PlayerState.h"
#include "tools/player/PlayerWindow.h"
#include "tools/render/DefaultPlugin.h"
#include "tools/render/SoundSetup.h"

namespace {

constexpr const char* kProgramName = "orrelune-player";
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;  // a wrong command line, as the renderer answers it
// How often the main thread looks for a stop and for changed state, and
// idles the window: 60 times a second, as hosts idle their editors.
constexpr auto kPollInterval = std::chrono::milliseconds(16);
constexpr int kPollsBetweenSaves = 60;
constexpr int kPollsForFirstPeriod = 300;

volatile std::sig_atomic_t stopRequested = 0;

// The first Ctrl-C stops the player in order (state saved, client closed);
// a second one, for a player stuck on a server that no longer answers, ends
// it at once.
extern "C" void requestStop(int) {
    if (stopRequested) _exit(kExitFailure);
    stopRequested = 1;
}

void say(const std::string& message) { std::cerr << kProgramName << ": " << message << "\n"; }

int fail(const std::string& message) {
    say(message);
    return kExitFailure;
}

bool checkInstrument(vsthost::Plugin& plugin, const std::string& path, std::string& error) {
    const AEffect& effect = *plugin.effect();
    if (effect.numOutputs < 1) {
        error = path + ": the plug-in has no audio outputs";
        return false;
    }
    if ((effect.flags & effFlagsCanReplacing) == 0 || !effect.processReplacing) {
        error = path + ": the plug-in cannot render into replacing buffers, the only way this player takes sound";
        return false;
    }
    return true;
}

class PlayerSession {
public:
    explicit PlayerSession(const player::PlayerOptions& options)
        : options_(options) {}

    int run() {
        if (!openJack() || !loadPlugin() || !chooseSound() || !openWindow() || !startPlaying()) return fail(error_);
        const int status = playUntilStopped();
        window_.reset();
        saveState();  // first, in case the server no longer answers
        jack_->stop();
        reportPeriods();
        return status;
    }

private:
    bool openJack() {
        player::JackPlayer::Settings settings;
        settings.serverName = options_.serverName;
        settings.clientName = options_.clientName;
        settings.sustainPedal = options_.sustainPedal;
        jack_ = player::JackPlayer::open(settings, error_);
        return jack_ != nullptr;
    }

    bool loadPlugin() {
        std::string path;
        if (options_.pluginPath) {
            path = *options_.pluginPath;
        } else if (std::optional<std::string> found = render::findDefaultPlugin(error_)) {
            path = *found;
        } else {
            return false;
        }
        library_ = vsthost::PluginLibrary::open(path, error_);
        if (!library_) return false;
        plugin_ = vsthost::Plugin::create(*library_, unusedHost_, &player::PlayerHost::callback, error_);
        if (!plugin_ || !checkInstrument(*plugin_, path, error_)) return false;
        plugin_->dispatch(effOpen);
        host_.setAudioSettings(jack_->sampleRate(), static_cast<VstInt32>(jack_->bufferSize()));
        plugin_->setSampleRate(static_cast<float>(jack_->sampleRate()));
        plugin_->setBlockSize(static_cast<VstInt32>(jack_->bufferSize()));
        return true;
    }

    // The saved state first, then what the command line asks for on top of it.
    bool chooseSound() {
        if (std::optional<std::string> path = player::PlayerState::defaultPath()) {
            state_.emplace(*path);
            std::string message;
            if (state_->restore(*plugin_, message) == player::PlayerState::Restored::SetAside) say(message);
        } else {
            say("neither XDG_CONFIG_HOME nor HOME is set: the sound will not be kept for the next start");
        }
        if (!render::applySoundOptions(*plugin_, options_.sound, error_)) return false;
        render::settleFromProgramChunk(*plugin_);
        saveState();
        return true;
    }

    bool openWindow() {
        if (!options_.gui) return true;
        player::PlayerWindow::Wiring wiring;
        wiring.play = [this](const player::KeyboardMessage& message) {
            jack_->queueMidi(message.status, message.data1, message.data2);
        };
        wiring.midiCount = [this] { return jack_->midiEventsReceived(); };
        window_ = player::PlayerWindow::open(*plugin_, std::move(wiring), error_);
        return window_ != nullptr;
    }

    bool startPlaying() {
        if (!jack_->start(*plugin_, host_, error_)) return false;
        for (const std::string& port : options_.midiInputs) {
            if (!jack_->connectMidiFrom(port, error_)) return false;
        }
        // Named MIDI ports replace the hardware ones; the outputs still go to the speakers.
        const std::string connected = options_.connect ? jack_->connectToHardware(options_.midiInputs.empty()) : "";
        std::cerr << kProgramName << ": playing \"" << plugin_->text(effGetProgramName) << "\" as JACK client "
                  << jack_->clientName() << " at " << jack_->sampleRate() << " Hz, " << jack_->bufferSize()
                  << " frames a period" << (options_.sustainPedal ? "" : ", sustain pedal passed through") << "\n"
                  << connected << firstPeriodReport() << std::flush;
        return true;
    }

    // Whether sound flows: a server that never runs the client (a stalled
    // driver) would otherwise look like a silent instrument.
    std::string firstPeriodReport() {
        for (int poll = 0; poll < kPollsForFirstPeriod && !jack_->serverGone(); ++poll) {
            if (std::optional<jack_nframes_t> frame = jack_->firstPeriodFrame()) {
                return "first period at JACK frame " + std::to_string(*frame) + "\n";
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return "the JACK server has not run the player yet\n";
    }

    int playUntilStopped() {
        for (int poll = 1; !stopRequested; ++poll) {
            if (jack_->serverGone()) {
                say("the JACK server has gone away (" + jack_->shutdownReason() + "); the player stops");
                return kExitFailure;
            }
            if (window_ && !window_->idle()) break;
            std::cerr << jack_->connectNewHardware();
            if (poll % kPollsBetweenSaves == 0) saveState();
            std::this_thread::sleep_for(kPollInterval);
        }
        return kExitSuccess;
    }

    // How the run went: lost periods are heard as clicks, and a larger
    // period (or a real-time server) prevents them.
    void reportPeriods() {
        std::cerr << kProgramName << ": played " << jack_->periodsPlayed() << " periods, lost " << jack_->periodsLost()
                  << " to a late server";
        if (jack_->eventsDropped() > 0) std::cerr << ", dropped " << jack_->eventsDropped() << " MIDI events";
        std::cerr << "\n";
    }

    void saveState() {
        std::string error;
        if (state_ && !state_->saveIfChanged(*plugin_, error)) say(error);
    }

    const player::PlayerOptions& options_;
    std::string error_;
    // Declared in the order they must be built; destroyed in reverse, so the
    // client stops before the plug-in closes, and the plug-in before its library.
    player::PlayerHost host_;
    vsthost::Host unusedHost_;  // the host library routes nothing through it: the player answers itself
    std::unique_ptr<vsthost::PluginLibrary> library_;
    std::unique_ptr<vsthost::Plugin> plugin_;
    std::unique_ptr<player::JackPlayer> jack_;
    std::optional<player::PlayerState> state_;
    std::unique_ptr<player::PlayerWindow> window_;  // closes its editor before the plug-in goes
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::string error;
    const std::optional<player::PlayerOptions> options =
        player::parsePlayerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        fail(error + "\n" + "(orrelune-player --help lists the options)");
        return kExitUsage;
    }
    if (options->help) {
        std::cout << player::playerUsageText();
        return kExitSuccess;
    }
    return PlayerSession(*options).run();
}
