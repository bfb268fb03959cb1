// The engine renders in its own floating-point mode: a caller's rounding or
// subnormal handling changes no sample, and the caller gets its mode back.

#include "EngineTestSupport.h"
#include "engine/FloatModeGuard.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#if defined(ORRELUNE_HAS_MXCSR)

namespace {

using Width = LaneRenderer::Width;

constexpr unsigned kRoundUp = 0x4000;
constexpr unsigned kRoundTowardZero = 0x6000;

// Renders one block with the processor in `callersMode` and reports the mode
// found after the call.
std::vector<float> renderInMode(SynthEngine& engine, unsigned callersMode, unsigned& modeAfter) {
    std::vector<float> output(441, 0.0f), scratchA(2 * 441), scratchB(2 * 441);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(callersMode);
    engine.render(scratchA.data(), scratchB.data(), output.data(), 441);
    modeAfter = _mm_getcsr();
    _mm_setcsr(saved);
    return output;
}

class CallersFloatMode : public ::testing::TestWithParam<Width> {};

TEST_P(CallersFloatMode, ChangesNoSampleAndIsGivenBack) {
    SynthEngine usual, odd;
    if (!usual.setLaneWidth(GetParam()) || !odd.setLaneWidth(GetParam())) {
        GTEST_SKIP() << "this processor lacks this vector set";
    }
    // Filtered notes that decay to silence: their tails pass the subnormal range.
    const ParameterValues tail = with(kPlainParameters, {{kBMode, 0.0f}, {kDecay, 0.01f}});
    for (SynthEngine* engine : {&usual, &odd}) {
        loadParameters(*engine, tail);
        for (int i = 0; i < SynthEngine::kVoiceCount; ++i) {
            engine->noteOn(45 + 3 * i, 110.0f + 20.0f * static_cast<float>(i), 0.8f, i);
        }
    }
    const unsigned defaultMode = _mm_getcsr() & ~(FloatModeGuard::kFlushToZero | FloatModeGuard::kDenormalsAreZero |
                                                  FloatModeGuard::kRoundingMask);
    for (int block = 0; block < 300; ++block) {
        const unsigned callersMode = defaultMode | (block % 2 == 0 ? kRoundUp : kRoundTowardZero);
        unsigned usualAfter = 0, oddAfter = 0;
        const std::vector<float> expected = renderInMode(usual, defaultMode, usualAfter);
        const std::vector<float> actual = renderInMode(odd, callersMode, oddAfter);
        ASSERT_EQ(usualAfter, defaultMode);
        ASSERT_EQ(oddAfter, callersMode) << "block " << block;
        for (size_t j = 0; j < expected.size(); ++j) {
            ASSERT_EQ(std::bit_cast<uint32_t>(actual[j]), std::bit_cast<uint32_t>(expected[j]))
                << "block " << block << ", frame " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CallersFloatMode,
                         ::testing::Values(Width::kNone, Width::kOne, Width::kFour, Width::kEight),
                         [](const ::testing::TestParamInfo<Width>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "lanes";
                         });

}  // namespace

#endif
