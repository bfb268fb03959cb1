// The instrument as a JACK client: a MIDI input, two audio outputs, and the
// plug-in played in JACK's process callback. Each period's MIDI events go
// through the sustain pedal into a list set aside in advance, at their own
// frames, then the plug-in renders straight into the output ports' buffers;
// nothing on that path allocates, locks or does I/O.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/MidiEventList.h"
#include "tools/host/Plugin.h"
#include "tools/host/SustainPedal.h"
#include "tools/player/MidiQueue.h"
#include "tools/player/PlayerHost.h"

namespace player {

class JackPlayer {
public:
    struct Settings {
        std::optional<std::string> serverName;
        std::string clientName;
        bool sustainPedal = true;
    };

    // Opens the client and registers its ports, without starting it. Fails
    // with `error` saying how to start a server when none runs.
    static std::unique_ptr<JackPlayer> open(const Settings& settings, std::string& error);
    // Stops the client if it runs and leaves the server.
    ~JackPlayer();

    uint32_t sampleRate() const { return sampleRate_; }
    uint32_t bufferSize() const { return bufferSize_; }
    const std::string& clientName() const { return clientName_; }

    // Starts playing `plugin`, which must be open and suspended; it is given
    // the server's rate and period, resumed, and suspended again by stop().
    bool start(vsthost::Plugin& plugin, PlayerHost& host, std::string& error);
    void stop();

    // Connects a JACK MIDI output port to the player's input; fails for a
    // port that does not exist or does not carry MIDI.
    bool connectMidiFrom(const std::string& port, std::string& error);
    // The outputs to the first two playback ports and, with `midi`, every
    // hardware MIDI source to the input; answers what was connected. With
    // `midi`, hardware MIDI ports that appear later (a keyboard plugged in)
    // are connected by connectNewHardware().
    std::string connectToHardware(bool midi);
    // Connects hardware MIDI sources that appeared since the last call, if
    // the player follows them; answers what was connected. For the main
    // thread: JACK forbids connecting from inside its own callbacks.
    std::string connectNewHardware();

    // The JACK frame time at which the first period ran, once it has: a
    // sign that the server runs the player, and the origin of its timeline.
    std::optional<jack_nframes_t> firstPeriodFrame() const;

    // A message from another thread (the computer keyboard), played at the
    // start of the next period; false when too many are waiting.
    bool queueMidi(uint8_t status, uint8_t data1, uint8_t data2) { return queued_.push({status, data1, data2}); }

    // Set when the server has gone away; the reason JACK gave is kept.
    bool serverGone() const { return serverGone_.load(); }
    std::string shutdownReason() const;
    // Counts of what has arrived, for an activity light and for reports.
    uint64_t midiEventsReceived() const { return midiEvents_.load(std::memory_order_relaxed); }
    uint64_t eventsDropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Periods played, and periods the server's clock passed without running
    // the player (it ran late: an xrun).
    uint64_t periodsPlayed() const { return periodsPlayed_.load(std::memory_order_relaxed); }
    uint64_t periodsLost() const { return periodsLost_.load(std::memory_order_relaxed); }

    JackPlayer(const JackPlayer&) = delete;
    JackPlayer& operator=(const JackPlayer&) = delete;

private:
    JackPlayer(jack_client_t* client, const Settings& settings);

    static int processEntry(jack_nframes_t frames, void* self);
    static int bufferSizeEntry(jack_nframes_t frames, void* self);
    static int sampleRateEntry(jack_nframes_t rate, void* self);
    static void shutdownEntry(jack_status_t code, const char* reason, void* self);
    static void portRegisteredEntry(jack_port_id_t port, int registered, void* self);
    std::string connectHardwareMidi();

    int process(jack_nframes_t frames);
    void countPeriod(jack_nframes_t frames);
    void takeMidi(jack_nframes_t frames);
    void reconfigure(uint32_t sampleRate, uint32_t bufferSize);
    void sizeScratch(uint32_t frames);

    // More events than this in one period are dropped (and counted): a
    // keyboard sends a few hundred a second at most.
    static constexpr int32_t kEventCapacity = 4096;

    jack_client_t* client_;
    std::string clientName_;
    jack_port_t* midiIn_ = nullptr;
    std::array<jack_port_t*, 2> audioOut_{};
    uint32_t sampleRate_ = 0;
    uint32_t bufferSize_ = 0;

    vsthost::Plugin* plugin_ = nullptr;
    PlayerHost* host_ = nullptr;
    bool running_ = false;
    vsthost::SustainPedal pedal_;
    MidiEventList events_{kEventCapacity};
    MidiQueue queued_;
    // Buffers for the plug-in's inputs (silence) and for outputs past the two ports.
    std::vector<std::vector<float>> scratch_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;

    std::atomic<bool> started_{false};
    jack_nframes_t firstFrame_ = 0;  // written once, before started_ is set
    jack_nframes_t nextFrame_ = 0;   // where the next period starts if none is lost
    std::atomic<uint64_t> periodsPlayed_{0};
    std::atomic<uint64_t> periodsLost_{0};
    std::atomic<bool> serverGone_{false};
    bool followHardwareMidi_ = false;
    std::atomic<bool> portsAppeared_{false};
    std::array<char, 256> shutdownReason_{};
    std::atomic<uint64_t> midiEvents_{0};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace player
