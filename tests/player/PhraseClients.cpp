/*
 * Gives a test one JACK client that sends a sorted MIDI phrase and another that records two audio
 * inputs. The constructor opens both clients and sizes the recording buffers, and `connectTo`
 * wires the player between them. `play` then turns on recording, waits for the first recorded
 * period, and only then turns on sending. From there the two process callbacks work alone. `send`
 * writes each phrase event into the period that holds its frame. `record` copies whole periods
 * until the buffers fill, then raises `full_`, which ends `play`. The atomics are the only handoff
 * between the caller's thread and JACK's process thread.
 */
#include "PhraseClients.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace playertest {

namespace {

// Opens a client only on the named server and never starts one; the result is null when that
// server cannot be reached, which the constructor relies on.
jack_client_t* openClient(const char* name, const std::string& serverName) {
    jack_status_t status{};
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            serverName.c_str());
}

}  // namespace

PhraseClients::PhraseClients(const std::string& serverName, std::vector<TimedMidi> phrase, uint32_t recordFrames)
    : phrase_(std::move(phrase)) {
    sender_ = openClient("phrase-sender", serverName);
    recorder_ = openClient("phrase-recorder", serverName);
    // When either client failed, nothing is registered or activated and `opened()` reports false.
    if (!sender_ || !recorder_) return;
    const jack_nframes_t period = jack_get_buffer_size(recorder_);
    // Rounds the recording up to whole periods of the current size: 80000 frames at a 256-frame
    // period gives 313 periods, so 80128 frames per side.
    const std::size_t periods = (recordFrames + period - 1) / period;
    left_.assign(periods * period, 0.0f);
    right_.assign(periods * period, 0.0f);
    periodFrames_.assign(periods, 0);

    midiOut_ = jack_port_register(sender_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audioIn_[0] = jack_port_register(recorder_, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    audioIn_[1] = jack_port_register(recorder_, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Each callback receives `this`, so the object must outlive both clients; the destructor
    // closes them before any member is destroyed.
    jack_set_process_callback(sender_, &PhraseClients::sendEntry, this);
    jack_set_process_callback(recorder_, &PhraseClients::recordEntry, this);
    jack_set_xrun_callback(recorder_, &PhraseClients::xrunEntry, this);
    jack_activate(sender_);
    jack_activate(recorder_);
}

// Closing a client stops its callbacks, so the buffers they write are still alive while that
// happens.
PhraseClients::~PhraseClients() {
    if (sender_) jack_client_close(sender_);
    if (recorder_) jack_client_close(recorder_);
}

std::string PhraseClients::senderPort() const { return jack_port_name(midiOut_); }

bool PhraseClients::connectTo(const std::string& playerClient, std::string& error) {
    for (int side = 0; side < 2; ++side) {
        const std::string source = playerClient + (side == 0 ? ":out_left" : ":out_right");
        // Side 0 is the left input and side 1 the right, matching `audioIn_`.
        if (jack_connect(recorder_, source.c_str(), jack_port_name(audioIn_[side])) != 0) {
            error = "cannot connect " + source;
            return false;
        }
    }
    // Polls for up to 10 seconds (400 tries of 25 ms) for the player to connect `midi_out` to
    // itself.
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (jack_port_connected(midiOut_) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error = "the player never connected the sender to its MIDI input";
    return false;
}

bool PhraseClients::play(std::chrono::milliseconds limit) {
    recording_.store(true);
    // The limit counts requested sleeps rather than measured time, and this wait shares it with
    // the wait for the recording to fill. Waiting for a first recorded period makes sending start
    // no earlier than recording.
    while (recordedPeriods_.load() == 0 && limit.count() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        limit -= std::chrono::milliseconds(5);
    }
    sending_.store(true);
    while (!full_.load() && limit.count() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        limit -= std::chrono::milliseconds(20);
    }
    return full_.load() && phraseStarted_.load();
}

// Trampoline from JACK's C callback into the member function of the object passed at registration.
int PhraseClients::sendEntry(jack_nframes_t frames, void* self) {
    return static_cast<PhraseClients*>(self)->send(frames);
}

int PhraseClients::recordEntry(jack_nframes_t frames, void* self) {
    return static_cast<PhraseClients*>(self)->record(frames);
}

int PhraseClients::xrunEntry(void* self) {
    ++static_cast<PhraseClients*>(self)->xruns_;
    return 0;
}

// The output buffer is cleared every cycle, sending or not, so no stale events go out.
int PhraseClients::send(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(midiOut_, frames);
    jack_midi_clear_buffer(buffer);
    if (!sending_.load()) return 0;
    // The phrase is placed against the frame time at which this period starts.
    const jack_nframes_t now = jack_last_frame_time(sender_);
    // The first sending period fixes the phrase's frame 0 at that period's first frame, so the
    // phrase's first event can land at offset 0.
    if (!phraseStarted_.load()) {
        phraseStart_ = now;
        phraseStarted_.store(true);
    }
    for (; nextEvent_ < phrase_.size(); ++nextEvent_) {
        const TimedMidi& event = phrase_[nextEvent_];
        // For example, with the phrase started at 1000, the period at 1256 and 256 frames per
        // period, an event at phrase frame 300 lands at offset 44. A later event gives an offset
        // of at least `frames` and waits for a later period; because the phrase is sorted, the
        // loop can stop there.
        const jack_nframes_t offset = phraseStart_ + event.frame - now;  // wraps like the frame times
        if (offset >= frames) break;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other
        // status is sent with two.
        const std::size_t size = (event.bytes[0] & 0xF0) == 0xC0 || (event.bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
        jack_midi_event_write(buffer, offset, event.bytes.data(), size);
    }
    return 0;
}

int PhraseClients::record(jack_nframes_t frames) {
    // Only this thread advances `recordedPeriods_`, so a relaxed read suffices here.
    const std::size_t index = recordedPeriods_.load(std::memory_order_relaxed);
    if (!recording_.load() || full_.load(std::memory_order_relaxed)) return 0;
    // Periods may grow when the server's period changes; the recording ends
    // with the last whole period that fits.
    if (index >= periodFrames_.size() || recordedFrames_ + frames > left_.size()) {
        // Setting `full_` ends both `play`'s wait and any further recording.
        full_.store(true, std::memory_order_release);
        return 0;
    }
    const std::size_t at = recordedFrames_;
    std::memcpy(left_.data() + at, jack_port_get_buffer(audioIn_[0], frames), frames * sizeof(float));
    std::memcpy(right_.data() + at, jack_port_get_buffer(audioIn_[1], frames), frames * sizeof(float));
    // Each period's starting frame time is kept so a direct render can be lined up with it.
    periodFrames_[index] = jack_last_frame_time(recorder_);
    recordedFrames_ += frames;
    // The release store publishes the copied samples and frame time before the period count that
    // reports them.
    recordedPeriods_.store(index + 1, std::memory_order_release);
    if (recordedFrames_ == left_.size()) full_.store(true, std::memory_order_release);
    return 0;
}

}  // namespace playertest
