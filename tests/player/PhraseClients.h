// The test's side of a live run: one JACK client that plays a phrase of MIDI
// messages into the player at exact frames, and one that records the
// player's two outputs period by period with each period's JACK frame time.
// Two clients, not one, so that the graph runs sender, player, recorder in
// that order within each period and nothing arrives a period late.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace playertest {

struct TimedMidi {
    uint32_t frame;  // from the start of the phrase
    std::array<uint8_t, 3> bytes;
};

class PhraseClients {
public:
    PhraseClients(const std::string& serverName, std::vector<TimedMidi> phrase, uint32_t recordFrames);
    ~PhraseClients();

    bool opened() const { return sender_ && recorder_; }
    std::string senderPort() const;
    // Connects the player's outputs to the recorder and waits (up to a
    // limit) until the player has connected the sender to its input.
    bool connectTo(const std::string& playerClient, std::string& error);

    // Records from the next period on, starts the phrase in the period after
    // that, and waits until the recording is full (every frame asked for, or
    // as many whole periods as fit when the period grew meanwhile). False when the server
    // stops running the clients before then.
    bool play(std::chrono::milliseconds limit);

    // The JACK frame time at which the phrase's frame 0 was played.
    jack_nframes_t phraseStart() const { return phraseStart_; }
    const std::vector<jack_nframes_t>& periodFrames() const { return periodFrames_; }
    std::size_t recordedPeriods() const { return recordedPeriods_.load(); }
    const std::vector<float>& left() const { return left_; }
    const std::vector<float>& right() const { return right_; }
    int xruns() const { return xruns_.load(); }

    PhraseClients(const PhraseClients&) = delete;
    PhraseClients& operator=(const PhraseClients&) = delete;

private:
    static int sendEntry(jack_nframes_t frames, void* self);
    static int recordEntry(jack_nframes_t frames, void* self);
    static int xrunEntry(void* self);
    int send(jack_nframes_t frames);
    int record(jack_nframes_t frames);

    std::vector<TimedMidi> phrase_;
    jack_client_t* sender_ = nullptr;
    jack_client_t* recorder_ = nullptr;
    jack_port_t* midiOut_ = nullptr;
    std::array<jack_port_t*, 2> audioIn_{};

    std::atomic<bool> recording_{false};
    std::atomic<bool> sending_{false};
    std::atomic<bool> phraseStarted_{false};
    jack_nframes_t phraseStart_ = 0;
    std::size_t nextEvent_ = 0;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<jack_nframes_t> periodFrames_;
    std::atomic<std::size_t> recordedPeriods_{0};
    std::size_t recordedFrames_ = 0;  // the recording thread's own
    std::atomic<bool> full_{false};
    std::atomic<int> xruns_{0};
};

}  // namespace playertest
