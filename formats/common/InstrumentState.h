// The instrument's whole state as one versioned byte stream, for formats
// whose hosts save a plug-in's state as an opaque blob: the bank (all
// programs with their names), the current program and the live values.
//
// Layout, little-endian:
//   0   4    magic "OrlS"
//   4   4    version (1)
//   8   4    current program
//   12  48   the twelve live parameter values (single-precision floats)
//   60  4    size of the bank chunk that follows (608)
//   64  608  the bank chunk, exactly as effGetChunk gives it
// A later version may append fields; a reader of version 1 refuses it rather
// than guess.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

struct InstrumentState {
    static constexpr uint32_t kMagic = 0x536C724F;  // "OrlS" read as a little-endian word
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kValueCount = 12;

    int32_t program = 0;
    std::array<float, kValueCount> values{};
    std::vector<uint8_t> bank;  // the bank chunk

    std::vector<uint8_t> serialize() const;
    // Parses a stream of exactly one state of this version whose bank chunk has
    // the expected size; anything else (another plug-in's data, another
    // version, a stream cut short or with bytes to spare) is refused.
    static std::optional<InstrumentState> parse(const uint8_t* data, std::size_t size, std::size_t bankSize);
    static constexpr std::size_t serializedSize(std::size_t bankSize) { return 64 + bankSize; }
};

}  // namespace formats
