// A short piece for the LV2 tests: notes, control changes and blocks of
// uneven length, and the VST 2.4 library's rendering of it as the reference.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lv2test {

struct MidiMessage {
    int32_t frame;  // from the start of the piece
    uint8_t status, data1, data2;
};

// A control moved by the host; it takes effect from the first block that
// starts at or after `frame`.
struct ControlChange {
    int32_t frame;
    int32_t index;
    float value;
};

struct Performance {
    std::vector<MidiMessage> midi;
    std::vector<ControlChange> changes;
    std::vector<int32_t> blocks;  // frames per run, zero-length runs included
};

// A few notes, a bend, an all-notes-off and knob moves over 6000 frames.
Performance standardPerformance();

// Interleaved left/right samples of the piece played by the VST 2.4 library
// through our test host, with `setup` written before the first block.
std::vector<float> renderWithVstLibrary(const Performance& piece, float sampleRate, int32_t blockSize,
                                        const std::vector<std::pair<int32_t, float>>& setup = {});

// Where two renderings first differ, or empty when they are bit for bit equal.
std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace lv2test
