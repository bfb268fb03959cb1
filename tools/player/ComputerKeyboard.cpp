/*
 * Turns key presses and releases into three-byte MIDI messages. press maps a letter to a semitone,
 * adds the current octave and records in sounding_ the note that key started. release reads that
 * record back, so a note-off names the note that was struck even if the octave changed meanwhile.
 * Octave and velocity keys only change state and send nothing.
 */
#include "tools/player/ComputerKeyboard.h"

#include <algorithm>
#include <cctype>

namespace player {

std::optional<int> ComputerKeyboard::semitoneOf(char key) {
    // White keys C D E F G A B C D E F on the home row, the black keys above
    // them where a piano has them (none above E-F and B-C).
    struct Binding {
        char key;
        int semitone;
    };
    static constexpr Binding kBindings[] = {
        {'a', 0}, {'w', 1},  {'s', 2},  {'e', 3},  {'d', 4},  {'f', 5},  {'t', 6},  {'g', 7},  {'y', 8},
        {'h', 9}, {'u', 10}, {'j', 11}, {'k', 12}, {'o', 13}, {'l', 14}, {'p', 15}, {';', 16}, {'\'', 17},
    };
    for (const Binding& binding : kBindings) {
        if (binding.key == key) return binding.semitone;
    }
    return std::nullopt;
}

std::optional<KeyboardMessage> ComputerKeyboard::press(char key) {
    // Lower-casing first lets Shift or Caps Lock play the same notes and use the same sounding_
    // slot.
    key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    const auto index = static_cast<unsigned char>(key);
    // Characters that cast to 128 or more are ignored, and a nonzero slot means the key is already
    // down, which swallows auto-repeat presses.
    if (index >= sounding_.size() || sounding_[index] != 0) return std::nullopt;
    switch (key) {
        case 'z':
            // Z, X, C and V are not recorded in sounding_, so auto-repeat steps them again on each
            // repeat; the octave clamps to 0..8.
            octave_ = std::max(kLowestOctave, octave_ - 1);
            return std::nullopt;
        case 'x':
            octave_ = std::min(kHighestOctave, octave_ + 1);
            return std::nullopt;
        case 'c':
            // Velocity clamps to 1..127: from 100, successive presses of C give 84, 68, 52, 36;
            // presses of V give 116, then 127.
            velocity_ = std::max(1, velocity_ - kVelocityStep);
            return std::nullopt;
        case 'v':
            velocity_ = std::min(127, velocity_ + kVelocityStep);
            return std::nullopt;
        case ' ':
            pedalDown_ = true;
            sounding_[index] = 1;  // marks the bar as down, so repeats send nothing
            return KeyboardMessage{0xB0, 64, 127};
        default:
            break;
    }
    const std::optional<int> semitone = semitoneOf(key);
    if (!semitone) return std::nullopt;
    // Octave 4 with 'a' gives 12*5+0 = 60; octave 4 with 'k' gives 72.
    const int note = 12 * (octave_ + 1) + *semitone;
    if (note > 127) return std::nullopt;
    // Stored plus one, so zero stays free to mean the key is up.
    sounding_[index] = static_cast<int16_t>(note + 1);
    return KeyboardMessage{0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity_)};
}

std::optional<KeyboardMessage> ComputerKeyboard::release(char key) {
    key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    const auto index = static_cast<unsigned char>(key);
    // A release with no recorded press, such as Z, X, C, V or an unmapped key, sends nothing.
    if (index >= sounding_.size() || sounding_[index] == 0) return std::nullopt;
    const int held = sounding_[index] - 1;
    sounding_[index] = 0;
    if (key == ' ') {
        pedalDown_ = false;
        return KeyboardMessage{0xB0, 64, 0};
    }
    // Note-offs always carry a fixed velocity of 64.
    return KeyboardMessage{0x80, static_cast<uint8_t>(held), 64};
}

}  // namespace player
