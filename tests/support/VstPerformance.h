// A short piece (notes, parameter changes, blocks of uneven length) and the
// VST 2.4 library's rendering of it through our test host: the reference that
// every other face of the instrument (the format core, the LV2 bundle, a real
// host's export) must match bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vstperformance {

struct MidiMessage {
    int32_t frame;  // from the start of the piece
    uint8_t status, data1, data2;
};

// A parameter moved by the host; it takes effect from the first block that
// starts at or after `frame`.
struct ControlChange {
    int32_t frame;
    int32_t index;
    float value;
};

struct Performance {
    std::vector<MidiMessage> midi;
    std::vector<ControlChange> changes;
    std::vector<int32_t> blocks;  // frames per run; zero-length runs are skipped here
};

// A few notes, a bend, an all-notes-off and parameter moves over 6000 frames.
Performance standardPerformance();

// Interleaved left/right samples of `piece` played by the VST 2.4 library at
// `libraryPath`, with `setup` written before the first block. Empty, with
// `error` saying why, when the library cannot be loaded or started.
std::vector<float> renderWithVstLibrary(const std::string& libraryPath, const Performance& piece, float sampleRate,
                                        int32_t blockSize, const std::vector<std::pair<int32_t, float>>& setup,
                                        std::string& error);

// Where two renderings first differ, or empty when they are bit for bit equal.
std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace vstperformance
