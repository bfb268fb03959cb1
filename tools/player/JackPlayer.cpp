/*
 * Runs a VST instrument as a JACK client with one MIDI input and two audio outputs. open creates
 * the client and its ports, and start hands over the plug-in and host and activates the client.
 * From then on JACK's process thread calls process each period: it counts the period, passes MIDI
 * from the window's queue and from the input port through the sustain pedal into the event list,
 * dispatches the events and renders into the output ports. The buffer-size and sample-rate
 * callbacks reconfigure the plug-in, while the shutdown and port callbacks only record a reason
 * text and atomic flags for the other thread to read.
 */
#include "tools/player/JackPlayer.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace player {

namespace {

// The message for a client that finds no server.
std::string noServerMessage(const std::optional<std::string>& serverName) {
    // Given a name such as "studio", the message quotes it and both suggested commands gain -n
    // studio; without one, both parts are empty.
    const std::string name = serverName ? " named \"" + *serverName + "\"" : std::string();
    const std::string nameOption = serverName ? " -n " + *serverName : std::string();
    return "no JACK server" + name +
           " is running. Start one, for example with a sound card:\n"
           "  jackd" +
           nameOption +
           " -d alsa -d hw:0 -r 48000 -p 128 -X seq\n"
           "or without one (silent, for tests):\n"
           "  jackd" +
           nameOption + " -d dummy -r 44100 -p 256\n" +
           "(or start the player inside a PipeWire session: pw-jack orrelune-player)";
}

std::vector<std::string> portNames(jack_client_t* client, const char* type, unsigned long flags) {
    std::vector<std::string> names;
    // jack_get_ports answers null when nothing matches, and otherwise a null-terminated array that
    // must be released with jack_free.
    const char** ports = jack_get_ports(client, nullptr, type, flags);
    if (!ports) return names;
    for (const char** port = ports; *port; ++port) names.emplace_back(*port);
    jack_free(ports);
    return names;
}

void printJackMessage(const char* message) { std::fprintf(stderr, "%s\n", message); }

void quiet(const char*) {}

}  // namespace

std::unique_ptr<JackPlayer> JackPlayer::open(const Settings& settings, std::string& error) {
    // JACK prints its own lines when there is no server; the player's message
    // says the same with what to do about it.
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    jack_status_t status{};
    // JackNoStartServer keeps the library from launching a server of its own, so a missing server
    // fails here. JackServerName is set only when a name was given, matching the jack_client_open
    // call that passes it.
    auto options = static_cast<jack_options_t>(JackNoStartServer | (settings.serverName ? JackServerName : 0));
    jack_client_t* client = settings.serverName ? jack_client_open(settings.clientName.c_str(), options, &status,
                                                                   settings.serverName->c_str())
                                                : jack_client_open(settings.clientName.c_str(), options, &status);
    // Restored before any error return, so later JACK messages reach stderr.
    jack_set_error_function(&printJackMessage);
    jack_set_info_function(&printJackMessage);
    if (!client) {
        // JackServerFailed means no server could be reached; any other failure reports the raw
        // status bits.
        error = (status & JackServerFailed) ? noServerMessage(settings.serverName)
                                            : "the JACK server refused the client \"" + settings.clientName +
                                                  "\" (JACK status " + std::to_string(status) + ")";
        return nullptr;
    }
    // The constructor registers the callbacks before the ports exist. A null return after this
    // point destroys the player, which closes the client.
    std::unique_ptr<JackPlayer> player(new JackPlayer(client, settings));
    player->midiIn_ = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    player->audioOut_[0] = jack_port_register(client, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player->audioOut_[1] = jack_port_register(client, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!player->midiIn_ || !player->audioOut_[0] || !player->audioOut_[1]) {
        error = "the JACK server would not register the player's ports";
        return nullptr;
    }
    return player;
}

JackPlayer::JackPlayer(jack_client_t* client, const Settings& settings)
    : client_(client),
      clientName_(jack_get_client_name(client)),
      sampleRate_(jack_get_sample_rate(client)),
      bufferSize_(jack_get_buffer_size(client)),
      pedal_(settings.sustainPedal) {
    // `this` is the argument of every callback, so the player must outlive the client's activity;
    // the destructor closes the client before the object goes.
    jack_set_process_callback(client_, &JackPlayer::processEntry, this);
    jack_set_buffer_size_callback(client_, &JackPlayer::bufferSizeEntry, this);
    jack_set_sample_rate_callback(client_, &JackPlayer::sampleRateEntry, this);
    jack_on_info_shutdown(client_, &JackPlayer::shutdownEntry, this);
    jack_set_port_registration_callback(client_, &JackPlayer::portRegisteredEntry, this);
}

JackPlayer::~JackPlayer() {
    // stop comes before close so that the plug-in is suspended while the client still exists.
    stop();
    jack_client_close(client_);
}

bool JackPlayer::start(vsthost::Plugin& plugin, PlayerHost& host, std::string& error) {
    // reconfigure uses both pointers. It sets the plug-in's rate and block size and resumes it
    // before activation, so the first period finds the plug-in running.
    plugin_ = &plugin;
    host_ = &host;
    reconfigure(sampleRate_, bufferSize_);
    if (jack_activate(client_) != 0) {
        error = "the JACK server would not start the player's client";
        // reconfigure has already resumed the plug-in, so a failed activation suspends it again.
        plugin_->suspend();
        running_ = false;
        return false;
    }
    return true;
}

void JackPlayer::stop() {
    if (!running_) return;
    // After the server has gone the client can no longer be deactivated, but
    // no more periods will come either.
    if (!serverGone_.load()) jack_deactivate(client_);
    plugin_->suspend();
    running_ = false;
}

void JackPlayer::reconfigure(uint32_t sampleRate, uint32_t bufferSize) {
    // The server calls this with its processing stopped, so no period runs
    // while the plug-in is suspended and the buffers change size.
    if (running_) plugin_->suspend();
    sampleRate_ = sampleRate;
    bufferSize_ = bufferSize;
    // The host's answers are updated before the plug-in is told, so queries made during the two
    // calls below already see the new values.
    host_->setAudioSettings(sampleRate_, static_cast<VstInt32>(bufferSize_));
    plugin_->setSampleRate(static_cast<float>(sampleRate_));
    plugin_->setBlockSize(static_cast<VstInt32>(bufferSize_));
    sizeScratch(bufferSize_);
    plugin_->resume();
    // running_ becomes true here rather than in start; this is what tells stop and later
    // reconfigures that the plug-in needs suspending.
    running_ = true;
}

void JackPlayer::sizeScratch(uint32_t frames) {
    const AEffect& effect = *plugin_->effect();
    // Negative channel counts are treated as zero.
    const auto inputs = static_cast<std::size_t>(std::max(effect.numInputs, 0));
    const auto outputs = static_cast<std::size_t>(std::max(effect.numOutputs, 0));
    // One zeroed buffer per plug-in channel, inputs first. For example, 0 inputs and 1 output give
    // one buffer, inputPointers_ {null} and outputPointers_ {buffer, null}, and process then
    // replaces the first entry with the left port.
    scratch_.assign(inputs + outputs, std::vector<float>(frames, 0.0f));
    inputPointers_.clear();
    outputPointers_.clear();
    for (std::size_t i = 0; i < inputs; ++i) inputPointers_.push_back(scratch_[i].data());
    for (std::size_t i = 0; i < outputs; ++i) outputPointers_.push_back(scratch_[inputs + i].data());
    // Room for at least the two ports, even for a plug-in with fewer outputs.
    if (inputPointers_.empty()) inputPointers_.push_back(nullptr);
    while (outputPointers_.size() < 2) outputPointers_.push_back(nullptr);
}

int JackPlayer::processEntry(jack_nframes_t frames, void* self) {
    return static_cast<JackPlayer*>(self)->process(frames);
}

int JackPlayer::bufferSizeEntry(jack_nframes_t frames, void* self) {
    auto* player = static_cast<JackPlayer*>(self);
    // Ignored until start has set plugin_, and when the size is unchanged.
    if (player->plugin_ && frames != player->bufferSize_) player->reconfigure(player->sampleRate_, frames);
    return 0;
}

int JackPlayer::sampleRateEntry(jack_nframes_t rate, void* self) {
    auto* player = static_cast<JackPlayer*>(self);
    if (player->plugin_ && rate != player->sampleRate_) player->reconfigure(rate, player->bufferSize_);
    return 0;
}

void JackPlayer::shutdownEntry(jack_status_t, const char* reason, void* self) {
    auto* player = static_cast<JackPlayer*>(self);
    // Copies at most size-1 bytes and leaves the final byte untouched for the terminator.
    std::strncpy(player->shutdownReason_.data(), reason ? reason : "", player->shutdownReason_.size() - 1);
    // Stored after the text, so a reader that sees the flag set also sees the reason.
    player->serverGone_.store(true);
}

void JackPlayer::portRegisteredEntry(jack_port_id_t, int registered, void* self) {
    if (registered) static_cast<JackPlayer*>(self)->portsAppeared_.store(true);
}

std::string JackPlayer::shutdownReason() const { return std::string(shutdownReason_.data()); }

std::optional<jack_nframes_t> JackPlayer::firstPeriodFrame() const {
    // The acquire pairs with the release store in countPeriod, so firstFrame_ is read only after
    // it has been written.
    if (!started_.load(std::memory_order_acquire)) return std::nullopt;
    return firstFrame_;
}

int JackPlayer::process(jack_nframes_t frames) {
    countPeriod(frames);
    takeMidi(frames);
    // Events go to the plug-in before rendering, so they apply to this period's block; the list is
    // sent even when it is empty.
    plugin_->dispatch(effProcessEvents, 0, 0, events_.events());
    // The plug-in renders its first two outputs into the ports themselves.
    const AEffect& effect = *plugin_->effect();
    float* left = static_cast<float*>(jack_port_get_buffer(audioOut_[0], frames));
    float* right = static_cast<float*>(jack_port_get_buffer(audioOut_[1], frames));
    // The port buffers are fetched again each period because JACK may hand out a different buffer
    // each time.
    outputPointers_[0] = left;
    if (effect.numOutputs >= 2) outputPointers_[1] = right;
    plugin_->processReplacing(inputPointers_.data(), outputPointers_.data(), static_cast<VstInt32>(frames));
    // With one output, outputPointers_[1] stays null, so the plug-in wrote only left and right
    // becomes a copy of it.
    if (effect.numOutputs < 2) std::memcpy(right, left, frames * sizeof(float));  // a mono instrument on both sides
    return 0;
}

void JackPlayer::countPeriod(jack_nframes_t frames) {
    const jack_nframes_t now = jack_last_frame_time(client_);
    if (!started_.load(std::memory_order_relaxed)) {
        firstFrame_ = now;
        started_.store(true, std::memory_order_release);
    } else if (now != nextFrame_) {
        // Frame times wrap at 32 bits; their difference does not.
        const jack_nframes_t skipped = now - nextFrame_;
        periodsLost_.fetch_add(std::max<jack_nframes_t>(1, skipped / frames), std::memory_order_relaxed);
    }
    // Where the next period starts if none is missed.
    nextFrame_ = now + frames;
    periodsPlayed_.fetch_add(1, std::memory_order_relaxed);
}

void JackPlayer::takeMidi(jack_nframes_t frames) {
    events_.clear();
    uint64_t received = 0;
    // add(offset) builds a sink that stamps every message the pedal lets out with that frame
    // offset, including held note-offs it releases.
    auto add = [&](VstInt32 offset) {
        return [&, offset](uint8_t status, uint8_t d1, uint8_t d2) {
            const uint8_t message[] = {status, d1, d2};
            events_.add(offset, message, sizeof message);
        };
    };
    // Messages from the window came before this period began.
    queued_.drain([&](const MidiQueue::Message& message) {
        ++received;
        // Offset 0 puts these messages at the start of the period.
        pedal_.process(message.status, message.data1, message.data2, add(0));
    });
    void* buffer = jack_port_get_buffer(midiIn_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    received += count;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // Empty messages and messages longer than three bytes, such as SysEx, are skipped, yet
        // they still count in `received`.
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || event.size > 3) continue;
        // Clamped to the last frame, so a time at or past the end of the period still lands inside
        // it.
        const auto offset = static_cast<VstInt32>(std::min<jack_nframes_t>(event.time, frames - 1));
        const uint8_t data1 = event.size > 1 ? event.buffer[1] : 0;
        const uint8_t data2 = event.size > 2 ? event.buffer[2] : 0;
        pedal_.process(event.buffer[0], data1, data2, add(offset));
    }
    if (received > 0) midiEvents_.fetch_add(received, std::memory_order_relaxed);
    // Any overflow the event list reports is added to dropped_.
    if (events_.dropped() > 0) dropped_.fetch_add(static_cast<uint64_t>(events_.dropped()), std::memory_order_relaxed);
}

bool JackPlayer::connectMidiFrom(const std::string& port, std::string& error) {
    jack_port_t* source = jack_port_by_name(client_, port.c_str());
    if (!source) {
        error = "no JACK port named \"" + port + "\"; `jack_lsp -t` lists the ports and their types";
        return false;
    }
    // The source must be a MIDI output port, since only that can feed the player's MIDI input.
    if (std::strcmp(jack_port_type(source), JACK_DEFAULT_MIDI_TYPE) != 0 ||
        !(jack_port_flags(source) & JackPortIsOutput)) {
        error = "the JACK port \"" + port + "\" sends no MIDI";
        return false;
    }
    const int result = jack_connect(client_, port.c_str(), jack_port_name(midiIn_));
    // EEXIST means the connection is already there, which counts as success.
    if (result != 0 && result != EEXIST) {
        error = "the JACK server would not connect \"" + port + "\" to the player";
        return false;
    }
    return true;
}

std::string JackPlayer::connectToHardware(bool midi) {
    std::string report;
    const std::vector<std::string> playback =
        portNames(client_, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    // Connects at most two physical playback ports, in the order JACK lists them: the first to
    // left and the second to right.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, playback.size()); ++i) {
        // Failed connections are left out of the report without an error.
        if (jack_connect(client_, jack_port_name(audioOut_[i]), playback[i].c_str()) == 0) {
            report += "audio to " + playback[i] + "\n";
        }
    }
    if (playback.empty()) report += "no playback ports to connect to\n";
    // Remembered so that connectNewHardware keeps following MIDI devices that appear later.
    followHardwareMidi_ = midi;
    if (midi) report += connectHardwareMidi();
    return report;
}

std::string JackPlayer::connectNewHardware() {
    // exchange clears the flag as it reads it, so each burst of registrations triggers one rescan.
    // While following is off, the flag is left set.
    if (!followHardwareMidi_ || !portsAppeared_.exchange(false)) return {};
    return connectHardwareMidi();
}

std::string JackPlayer::connectHardwareMidi() {
    std::string report;
    for (const std::string& source :
         portNames(client_, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput)) {
        // A connection that exists already answers EEXIST and is not reported again.
        if (jack_connect(client_, source.c_str(), jack_port_name(midiIn_)) == 0) report += "MIDI from " + source + "\n";
    }
    return report;
}

}  // namespace player
