/*
 * Writes and reads the stream one 32-bit word at a time, least significant byte first, so the
 * bytes come out the same on any machine; the bank is appended and copied as raw bytes. parse
 * checks the exact total length before reading any word, so every fixed offset it reads lies
 * inside the buffer.
 */
#include "formats/common/InstrumentState.h"

#include <bit>
#include <cstring>

namespace formats {

namespace {

// Low byte first: 0x01020304 goes out as 04 03 02 01, and wordAt reads it back.
void putWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t wordAt(const uint8_t* data, std::size_t offset) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | data[offset + static_cast<std::size_t>(i)];
    return word;
}

// These follow serialize's write order: the twelve 4-byte values run from 12 up to 60.
constexpr std::size_t kProgramOffset = 8;
constexpr std::size_t kValuesOffset = 12;
constexpr std::size_t kBankSizeOffset = 60;
constexpr std::size_t kBankOffset = 64;

}  // namespace

std::vector<uint8_t> InstrumentState::serialize() const {
    std::vector<uint8_t> out;
    out.reserve(serializedSize(bank.size()));
    putWord(out, kMagic);
    putWord(out, kVersion);
    putWord(out, static_cast<uint32_t>(program));
    for (float value : values) putWord(out, std::bit_cast<uint32_t>(value));
    putWord(out, static_cast<uint32_t>(bank.size()));
    out.insert(out.end(), bank.begin(), bank.end());
    return out;
}

std::optional<InstrumentState> InstrumentState::parse(const uint8_t* data, std::size_t size, std::size_t bankSize) {
    if (!data || size != serializedSize(bankSize)) return std::nullopt;
    if (wordAt(data, 0) != kMagic || wordAt(data, 4) != kVersion) return std::nullopt;
    // A stream of the right total length is still refused when the bank size it declares differs.
    if (wordAt(data, kBankSizeOffset) != bankSize) return std::nullopt;
    InstrumentState state;
    state.program = static_cast<int32_t>(wordAt(data, kProgramOffset));
    for (std::size_t i = 0; i < state.values.size(); ++i) {
        state.values[i] = std::bit_cast<float>(wordAt(data, kValuesOffset + 4 * i));
    }
    state.bank.assign(data + kBankOffset, data + kBankOffset + bankSize);
    return state;
}

}  // namespace formats
