// The computer keyboard as a small music keyboard: the home row plays white
// keys and the row above it the black keys between them, an octave and a
// third from C; Z and X shift the octave, C and V the velocity, and the
// space bar is the sustain pedal. Keys are named by their X keysyms' Latin
// letters, so the layout follows the letters printed on the keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace player {

struct KeyboardMessage {
    uint8_t status, data1, data2;
};

class ComputerKeyboard {
public:
    static constexpr int kLowestOctave = 0;
    static constexpr int kHighestOctave = 8;
    static constexpr int kVelocityStep = 16;

    // A key going down: a note-on, a pedal message or nothing (a shift of
    // octave or velocity, a key that plays nothing, a key already down).
    std::optional<KeyboardMessage> press(char key);
    // A key coming up: the note-off of the note that key started, so a note
    // ends right even when the octave changed while it was held.
    std::optional<KeyboardMessage> release(char key);
    // Ends every held note and lifts the pedal (the window lost the focus, so
    // releases would go elsewhere). Calls emit(message) for each.
    template <typename Sink>
    void releaseAll(Sink&& emit);

    int octave() const { return octave_; }
    int velocity() const { return velocity_; }

private:
    static std::optional<int> semitoneOf(char key);

    int octave_ = 4;  // the home row's first key is C4, MIDI note 60
    int velocity_ = 100;
    std::array<int16_t, 128> sounding_{};  // per ASCII key: note + 1 while held, 0 otherwise
    bool pedalDown_ = false;
};

template <typename Sink>
void ComputerKeyboard::releaseAll(Sink&& emit) {
    for (std::size_t key = 0; key < sounding_.size(); ++key) {
        if (sounding_[key] == 0 || key == ' ') continue;  // the space bar is the pedal, below
        emit(KeyboardMessage{0x80, static_cast<uint8_t>(sounding_[key] - 1), 64});
        sounding_[key] = 0;
    }
    if (pedalDown_) emit(KeyboardMessage{0xB0, 64, 0});
    pedalDown_ = false;
    sounding_[' '] = 0;
}

}  // namespace player
