// Compares what Ardour exported with the VST 2.4 library playing the same
// notes at the same samples in blocks of the same length:
//   orrelune-ardour-compare <Orrelune.so> <piece.txt> <rate> <block> <chorus> <exported.wav> <exact|levels>
//                           [INDEX=VALUE...]
// The library takes the chorus and then each INDEX=VALUE as parameter writes
// before it starts.
// "exact" demands the same bits; "levels" (for a chorus whose phase depends on
// how long the host ran the plug-in before the export) compares the level of
// each channel. Prints the figures either way; exits non-zero on a mismatch.
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/VstPerformance.h"

namespace {

struct Message {
    long sample;
    uint8_t bytes[3];
};

bool readPiece(const std::string& path, std::vector<Message>& piece) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Message m{};
        unsigned b0 = 0, b1 = 0, b2 = 0;
        if (!(fields >> m.sample >> std::hex >> b0 >> b1 >> b2)) return false;
        m.bytes[0] = static_cast<uint8_t>(b0);
        m.bytes[1] = static_cast<uint8_t>(b1);
        m.bytes[2] = static_cast<uint8_t>(b2);
        piece.push_back(m);
    }
    return true;
}

// The VST 2.4 library playing the piece in blocks of `block` frames, `frames` in all.
std::vector<float> renderLibrary(const char* library, const std::vector<Message>& piece, float rate, int block,
                                 const std::vector<std::pair<int, float>>& setup, long frames) {
    vstperformance::Performance performance;
    for (const Message& m : piece) {
        performance.midi.push_back({static_cast<int32_t>(m.sample), m.bytes[0], m.bytes[1], m.bytes[2]});
    }
    for (long start = 0; start < frames; start += block) {
        performance.blocks.push_back(static_cast<int32_t>(std::min<long>(block, frames - start)));
    }
    std::string error;
    std::vector<float> out = vstperformance::renderWithVstLibrary(library, performance, rate, block, setup, error);
    if (out.empty()) std::cerr << "orrelune-ardour-compare: " << error << "\n";
    return out;
}

double rmsDb(const std::vector<float>& samples, int channel) {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2, ++count) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return count && sum > 0.0 ? 10.0 * std::log10(sum / static_cast<double>(count)) : -999.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::cerr << "usage: orrelune-ardour-compare <Orrelune.so> <piece.txt> <rate> <block> <chorus> "
                     "<exported.wav> <exact|levels> [INDEX=VALUE...]\n";
        return 2;
    }
    constexpr int kChorus = 11;
    std::vector<std::pair<int, float>> setup = {{kChorus, std::stof(argv[5])}};
    for (int i = 8; i < argc; ++i) {
        const std::string write = argv[i];
        const auto equals = write.find('=');
        if (equals == std::string::npos) {
            std::cerr << "orrelune-ardour-compare: " << write << " is not INDEX=VALUE\n";
            return 2;
        }
        setup.emplace_back(std::stoi(write.substr(0, equals)), std::stof(write.substr(equals + 1)));
    }
    const std::string mode = argv[7];
    std::vector<Message> piece;
    if (!readPiece(argv[2], piece)) {
        std::cerr << "orrelune-ardour-compare: cannot read the piece " << argv[2] << "\n";
        return 1;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[6], SFM_READ, &info);
    if (!file || info.channels != 2) {
        std::cerr << "orrelune-ardour-compare: " << argv[6] << " is not a stereo sound file\n";
        if (file) sf_close(file);
        return 1;
    }
    std::vector<float> exported(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(file, exported.data(), info.frames);
    sf_close(file);

    const auto reference = renderLibrary(argv[1], piece, std::stof(argv[3]), std::stoi(argv[4]), setup, info.frames);
    if (reference.empty()) return 1;
    long differing = 0;
    long first = -1;
    double largest = 0.0;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        if (std::bit_cast<uint32_t>(exported[i]) == std::bit_cast<uint32_t>(reference[i])) continue;
        if (first < 0) first = static_cast<long>(i / 2);
        ++differing;
        largest = std::max(largest, std::fabs(static_cast<double>(exported[i]) - reference[i]));
    }
    std::printf("%ld frames at %s Hz, chorus %s: Ardour RMS %.2f / %.2f dBFS, library RMS %.2f / %.2f dBFS\n",
                static_cast<long>(info.frames), argv[3], argv[5], rmsDb(exported, 0), rmsDb(exported, 1),
                rmsDb(reference, 0), rmsDb(reference, 1));
    std::printf("samples differing: %ld of %zu (first at frame %ld), largest difference %.3g\n", differing,
                exported.size(), first, largest);
    if (mode == "exact") return differing == 0 ? 0 : 1;
    // The chorus adds a delayed copy whose phase differs with the blocks the
    // host ran before the export; that moves the level by a fraction of a
    // decibel, a missing or doubled chorus by several.
    const double tolerance = 1.5;  // dB
    bool close = true;
    for (int channel = 0; channel < 2; ++channel) {
        close = close && std::fabs(rmsDb(exported, channel) - rmsDb(reference, channel)) <= tolerance;
    }
    return close && rmsDb(exported, 0) > -60.0 ? 0 : 1;
}
