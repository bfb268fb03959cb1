// The versioned state stream: what it holds and what it refuses.
#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <vector>

#include "formats/common/InstrumentState.h"

namespace {

// parse is given this size and must match it against the bank length stored in the stream.
constexpr std::size_t kBankSize = 608;  // eight program records of 76 bytes

// Fills every field with non-default, distinct values. Bank bytes are i * 7 truncated to 8 bits,
// so i = 40 gives 280 - 256 = 24.
formats::InstrumentState sampleState() {
    formats::InstrumentState state;
    state.program = 5;
    for (std::size_t i = 0; i < state.values.size(); ++i) state.values[i] = 0.05f * static_cast<float>(i);
    state.bank.resize(kBankSize);
    for (std::size_t i = 0; i < kBankSize; ++i) state.bank[i] = static_cast<uint8_t>(i * 7);
    return state;
}

// The length must match serializedSize for the same bank size, and the values are compared bit for
// bit after the round trip.
TEST(InstrumentState, RoundTripsEveryField) {
    const auto state = sampleState();
    const auto bytes = state.serialize();
    ASSERT_EQ(bytes.size(), formats::InstrumentState::serializedSize(kBankSize));
    // Little-endian magic "OrlS" and version 1 lead the stream.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{'O', 'r', 'l', 'S', 1, 0, 0, 0}));
    const auto parsed = formats::InstrumentState::parse(bytes.data(), bytes.size(), kBankSize);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->program, 5);
    for (std::size_t i = 0; i < state.values.size(); ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(parsed->values[i]), std::bit_cast<uint32_t>(state.values[i])) << i;
    }
    EXPECT_EQ(parsed->bank, state.bank);
}

// Pairs a case name with a function that damages a valid serialized stream in place.
struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedState : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedState, IsRefused) {
    auto bytes = sampleState().serialize();
    GetParam().damage(bytes);
    EXPECT_FALSE(formats::InstrumentState::parse(bytes.data(), bytes.size(), kBankSize));
}

// The last lambda turns each case's name into the test name, so names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, DamagedState,
                         testing::Values(DamageCase{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
                                         DamageCase{"CutByOneByte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
                                         DamageCase{"HeaderOnly", [](std::vector<uint8_t>& b) { b.resize(8); }},
                                         DamageCase{"OneByteTooMany", [](std::vector<uint8_t>& b) { b.push_back(0); }},
                                         DamageCase{"AnotherPlugin", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
                                         DamageCase{"LaterVersion", [](std::vector<uint8_t>& b) { b[4] = 2; }},
                                         DamageCase{"BankOfAnotherSize",
                                                    [](std::vector<uint8_t>& b) { b[60] = 0x61; }}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// A null pointer must be refused even when the length given is the correct one.
TEST(InstrumentState, NullDataIsRefused) {
    EXPECT_FALSE(
        formats::InstrumentState::parse(nullptr, formats::InstrumentState::serializedSize(kBankSize), kBankSize));
}

}  // namespace
