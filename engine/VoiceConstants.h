// The fixed numbers of a voice's sound, shared by the two renderers that must
// agree on them to the bit: Voice::render and the lane renderer. Plain
// constants only, so that code built for another instruction set can use them
// without taking in any inline function.
#pragma once

#include <bit>
#include <cstdint>

namespace voiceconstants {

// A sine table value (amplitude 32767) to -1..+1.
inline constexpr float kCarrierScale = 1.0f / 32767.0f;
// The attack oscillator's level is a tenth of the others: at full level its
// offset reaches a twentieth of a cycle.
inline constexpr float kAttackLevelScale = 0.1f;
// One tick of carrier output peaks at 0.2, leaving headroom for the voices and
// the chorus.
inline constexpr float kOutputScale = 0.2f;
// "B Mode" below this runs the low-cut filter.
inline constexpr float kFilterThreshold = 0.5f;

// The low-cut filter's four one-pole stages: input coefficient and feedback
// coefficient of each (2 * gain = 1 + pole: unity gain at zero frequency).
inline constexpr float kFilterGain = 0.05328f;
inline constexpr float kFilterPole = -0.89344f;

static_assert(std::bit_cast<uint32_t>(kCarrierScale) == 0x38000100u);
static_assert(std::bit_cast<uint32_t>(kFilterGain) == 0x3D5A3C21u);
static_assert(std::bit_cast<uint32_t>(kFilterPole) == 0xBF64B87Cu);

}  // namespace voiceconstants
