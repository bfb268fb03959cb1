/*
 * Converts float samples to integers of a given bit depth, left-aligned in 32 bits.
 */
#include "tools/render/SampleConversion.h"

#include <algorithm>
#include <cmath>

namespace render {

void toTopAlignedIntegers(const float* samples, std::size_t count, int bits, int32_t* out) {
    const float scale = static_cast<float>(int64_t{1} << (bits - 1));
    const float highest = scale - 1.0f;
    const int shift = 32 - bits;
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::min(std::max(samples[i] * scale, -scale), highest);
        // For 16 bits the scale is 32768 and the range -32768 to 32767: 0.5 becomes 16384, which
        // is then shifted left by 16.
        const auto rounded = static_cast<int32_t>(scaled + std::copysign(0.5f, scaled));
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(rounded) << shift);
    }
}

}  // namespace render
