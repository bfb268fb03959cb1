// The computer keyboard as a music keyboard: which keys play which notes,
// the octave and velocity shifts, held keys and the focus lost mid-chord.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/player/ComputerKeyboard.h"

namespace {

using player::ComputerKeyboard;
using player::KeyboardMessage;

struct Step {
    char key;
    bool down;
    int status;  // -1: nothing sent
    // Unused data bytes default to 0 for steps that expect no message.
    int data1 = 0;
    int data2 = 0;
};

// Each case runs on a fresh keyboard, so octave and velocity shifts never carry over between
// cases. Velocity case: two raises from 100 stop at 127, and one lowering from there gives 111.
// Octave case: 'x' lifts 'a' from 60 to 72, its release still ends 60, and two 'z' presses put 'g'
// at 55.
TEST(ComputerKeyboard, PlaysTheTable) {
    const std::vector<std::pair<std::string, std::vector<Step>>> cases = {
        {"home row from middle C, black keys above",
         {{'a', true, 0x90, 60, 100},
          {'w', true, 0x90, 61, 100},
          {'\'', true, 0x90, 77, 100},
          {'a', false, 0x80, 60, 64}}},
        {"a key held down sends one note-on",
         {{'s', true, 0x90, 62, 100}, {'s', true, -1}, {'s', false, 0x80, 62, 64}}},
        {"capital letters are the same keys", {{'D', true, 0x90, 64, 100}, {'d', false, 0x80, 64, 64}}},
        {"octave shifts, and a held note ends where it began",
         {{'a', true, 0x90, 60, 100},
          {'x', true, -1},
          {'a', false, 0x80, 60, 64},
          {'a', true, 0x90, 72, 100},
          {'z', true, -1},
          {'z', true, -1},
          {'g', true, 0x90, 55, 100}}},
        {"velocity steps and limits",
         {{'v', true, -1}, {'v', true, -1}, {'a', true, 0x90, 60, 127}, {'c', true, -1}, {'s', true, 0x90, 62, 111}}},
        {"the space bar is the pedal", {{' ', true, 0xB0, 64, 127}, {' ', true, -1}, {' ', false, 0xB0, 64, 0}}},
        {"keys that play nothing", {{'q', true, -1}, {'1', true, -1}, {'q', false, -1}, {'r', false, -1}}},
    };
    for (const auto& [name, steps] : cases) {
        ComputerKeyboard keyboard;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            // A step presses or releases its key and takes whatever message that produced.
            const std::optional<KeyboardMessage> sent =
                step.down ? keyboard.press(step.key) : keyboard.release(step.key);
            // A status of -1 means the step must produce no message at all.
            if (step.status < 0) {
                EXPECT_FALSE(sent) << name << ", step " << i;
                continue;
            }
            // Asserting here stops the case before `sent` is dereferenced while empty.
            ASSERT_TRUE(sent) << name << ", step " << i;
            EXPECT_EQ(sent->status, step.status) << name << ", step " << i;
            EXPECT_EQ(sent->data1, step.data1) << name << ", step " << i;
            EXPECT_EQ(sent->data2, step.data2) << name << ", step " << i;
        }
    }
}

// Twenty presses in each direction go past both octave limits, so the keyboard must clamp rather
// than wrap or run out of range.
TEST(ComputerKeyboard, OctavesStopWithinTheMidiRange) {
    ComputerKeyboard keyboard;
    for (int i = 0; i < 20; ++i) keyboard.press('x'), keyboard.release('x');
    EXPECT_EQ(keyboard.octave(), ComputerKeyboard::kHighestOctave);
    EXPECT_EQ(keyboard.press('\'')->data1, 125);  // F9, the highest key of the highest octave
    for (int i = 0; i < 20; ++i) keyboard.press('z'), keyboard.release('z');
    EXPECT_EQ(keyboard.octave(), ComputerKeyboard::kLowestOctave);
    EXPECT_EQ(keyboard.press('a')->data1, 12);
}

TEST(ComputerKeyboard, ReleaseAllEndsHeldNotesAndLiftsThePedal) {
    ComputerKeyboard keyboard;
    keyboard.press('a');
    keyboard.press(' ');
    keyboard.press('h');
    std::vector<std::vector<int>> sent;
    // The callback receives each closing message in turn; the expected order is the held notes as
    // pressed, then the pedal.
    keyboard.releaseAll([&](const KeyboardMessage& m) { sent.push_back({m.status, m.data1, m.data2}); });
    EXPECT_EQ(sent, (std::vector<std::vector<int>>{{0x80, 60, 64}, {0x80, 69, 64}, {0xB0, 64, 0}}));
    // After `releaseAll` nothing is held any more, so releasing 'a' sends nothing and pressing it
    // plays again.
    EXPECT_FALSE(keyboard.release('a'));
    EXPECT_TRUE(keyboard.press('a'));
}

}  // namespace
