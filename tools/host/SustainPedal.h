// The sustain pedal as a host plays it for an instrument that ignores
// controller 64: while a channel's pedal is down, its note-offs are held back,
// and when the pedal comes up they are sent, in key order. Messages of
// channels whose pedal is up pass unchanged, so a stream without controller 64
// comes out exactly as it went in.
//
// The filter keeps fixed-size state and calls the sink for every message it
// lets out, so it allocates nothing and may run on an audio thread.
#pragma once

#include <array>
#include <cstdint>

namespace vsthost {

class SustainPedal {
public:
    static constexpr uint8_t kPedalController = 64;
    static constexpr uint8_t kPedalDownFrom = 64;  // controller values 64 to 127 mean down

    // Off: every message passes untouched, controller 64 included.
    explicit SustainPedal(bool enabled = true)
        : enabled_(enabled) {}

    bool enabled() const { return enabled_; }

    // Passes a message of up to three bytes through the pedal. `emit` is
    // called as emit(status, data1, data2) for each message to send now.
    template <typename Sink>
    void process(uint8_t status, uint8_t data1, uint8_t data2, Sink&& emit);

    // Sends every held note-off, whatever the pedals, and lifts them all
    // (for a stop or a change of instrument state).
    template <typename Sink>
    void releaseAll(Sink&& emit);

    bool pedalDown(uint8_t channel) const { return channels_[channel & 0x0F].down; }
    bool holding(uint8_t channel, uint8_t key) const { return channels_[channel & 0x0F].held[key & 0x7F].status != 0; }

private:
    // The note-off as it arrived (0x8n, or 0x9n with velocity 0), sent later as it was.
    struct HeldRelease {
        uint8_t status = 0;  // 0: nothing held for this key
        uint8_t velocity = 0;
    };
    struct Channel {
        bool down = false;
        std::array<HeldRelease, 128> held{};
    };

    template <typename Sink>
    void releaseChannel(uint8_t channel, Sink& emit);

    bool enabled_;
    std::array<Channel, 16> channels_{};
};

template <typename Sink>
void SustainPedal::process(uint8_t status, uint8_t data1, uint8_t data2, Sink&& emit) {
    const uint8_t kind = status & 0xF0;
    const uint8_t channelIndex = status & 0x0F;
    if (!enabled_ || status < 0x80 || status >= 0xF0) {
        emit(status, data1, data2);
        return;
    }
    Channel& channel = channels_[channelIndex];
    const uint8_t key = data1 & 0x7F;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && data2 == 0);
    if (kind == 0xB0 && data1 == kPedalController) {
        // The instrument has no use for the pedal itself: the host plays it.
        const bool down = data2 >= kPedalDownFrom;
        if (channel.down && !down) releaseChannel(channelIndex, emit);
        channel.down = down;
        return;
    }
    if (kind == 0xB0 && data1 == 121) {
        // "Reset all controllers" lifts the pedal too.
        if (channel.down) releaseChannel(channelIndex, emit);
        channel.down = false;
    } else if (kind == 0xB0 && (data1 == 120 || data1 >= 123)) {
        // Sound off, all notes off and the mode messages end every note of
        // the channel; held releases would only end notes started later.
        channel.held.fill(HeldRelease{});
    } else if (noteOff && channel.down) {
        channel.held[key] = HeldRelease{status, data2};
        return;
    } else if (kind == 0x90 && channel.held[key].status != 0) {
        // The key struck again under the pedal: end the ringing note first,
        // so that each note-on keeps exactly one note-off of its own.
        const HeldRelease release = channel.held[key];
        channel.held[key] = HeldRelease{};
        emit(release.status, key, release.velocity);
    }
    emit(status, data1, data2);
}

template <typename Sink>
void SustainPedal::releaseAll(Sink&& emit) {
    for (uint8_t channel = 0; channel < 16; ++channel) {
        releaseChannel(channel, emit);
        channels_[channel].down = false;
    }
}

template <typename Sink>
void SustainPedal::releaseChannel(uint8_t channelIndex, Sink& emit) {
    Channel& channel = channels_[channelIndex];
    for (uint8_t key = 0; key < 128; ++key) {
        HeldRelease& release = channel.held[key];
        if (release.status == 0) continue;
        emit(release.status, key, release.velocity);
        release = HeldRelease{};
    }
}

}  // namespace vsthost
