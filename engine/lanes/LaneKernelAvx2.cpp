// The lane kernels with eight lanes per AVX2 register, and with four lanes per
// 128-bit register for few voices. This file alone is built for AVX2; it runs
// only after the processor has been asked (LaneRenderer).

#include "engine/lanes/LaneKernels.h"

#if defined(__AVX2__)

#include "engine/lanes/LaneKernel.h"
#include "engine/lanes/TickKernel.h"

#include <immintrin.h>

namespace {

// floorToInt(2 * body + attack) in four double lanes: the nearest integer to
// 2x - 0.5 with ties to even, halved with the sign kept (by the caller). The
// conversion rounds in the processor's mode, which the engine holds at round to
// nearest while it renders (FloatModeGuard). A lane whose rounded value leaves
// the 32-bit range (or is NaN) converts to 0x80000000; the callers do those
// lanes again by the engine's own rule.
__m128i halfOffsets(__m128 body, __m128 attack) {
    const __m256d b = _mm256_cvtps_pd(body);
    const __m256d x = _mm256_add_pd(_mm256_add_pd(b, b), _mm256_cvtps_pd(attack));
    const __m256d twiceLess = _mm256_sub_pd(_mm256_add_pd(x, x), _mm256_set1_pd(0.5));
    return _mm256_cvtpd_epi32(twiceLess);
}

struct Avx2 {
    static constexpr int kWidth = 8;
    using F = __m256;
    using I = __m256i;
    using M = __m256;  // all bits set in the lanes where it holds

    static F load(const float* p) { return _mm256_load_ps(p); }
    static void store(float* p, F v) { _mm256_store_ps(p, v); }
    static I loadInt(const uint32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    static void storeInt(uint32_t* p, I v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    static M loadMask(const int32_t* p) {
        return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
    }
    static F set(float v) { return _mm256_set1_ps(v); }

    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static I addInt(I a, I b) { return _mm256_add_epi32(a, b); }

    static M crossed(F level, F high, F low) {
        return _mm256_or_ps(_mm256_cmp_ps(level, high, _CMP_GE_OQ), _mm256_cmp_ps(level, low, _CMP_LE_OQ));
    }
    static bool any(M m) { return _mm256_movemask_ps(m) != 0; }
    static uint32_t bits(M m) { return static_cast<uint32_t>(_mm256_movemask_ps(m)); }
    static F squareWhere(M squared, F level) { return _mm256_blendv_ps(level, _mm256_mul_ps(level, level), squared); }

    // The top 12 of a phase's 16 bits.
    static I tableIndex(I phase) { return _mm256_and_si256(_mm256_srli_epi32(phase, 4), _mm256_set1_epi32(0xFFF)); }
    static F gather(const float* table, I index) { return _mm256_i32gather_ps(table, index, 4); }

    static I modulationOffset(F body, F attack) {
        const __m128i low = halfOffsets(_mm256_castps256_ps128(body), _mm256_castps256_ps128(attack));
        const __m128i high = halfOffsets(_mm256_extractf128_ps(body, 1), _mm256_extractf128_ps(attack, 1));
        I rounded = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const I unknown = _mm256_cmpeq_epi32(rounded, _mm256_set1_epi32(INT32_MIN));
        if (_mm256_movemask_epi8(unknown) != 0) [[unlikely]] {
            return lanekernel::exactModulationOffsets<Avx2>(body, attack);
        }
        return _mm256_srai_epi32(rounded, 1);
    }
};

// The same with four lanes in 128-bit registers, for up to four sounding
// voices: half the work of eight lanes when the other four would be empty.
struct Avx2Narrow {
    static constexpr int kWidth = 4;
    using F = __m128;
    using I = __m128i;
    using M = __m128;  // all bits set in the lanes where it holds

    static F load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, F v) { _mm_store_ps(p, v); }
    static I loadInt(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    static void storeInt(uint32_t* p, I v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    static M loadMask(const int32_t* p) {
        return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static F set(float v) { return _mm_set1_ps(v); }

    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static I addInt(I a, I b) { return _mm_add_epi32(a, b); }

    static M crossed(F level, F high, F low) {
        return _mm_or_ps(_mm_cmp_ps(level, high, _CMP_GE_OQ), _mm_cmp_ps(level, low, _CMP_LE_OQ));
    }
    static bool any(M m) { return _mm_movemask_ps(m) != 0; }
    static uint32_t bits(M m) { return static_cast<uint32_t>(_mm_movemask_ps(m)); }
    static F squareWhere(M squared, F level) { return _mm_blendv_ps(level, _mm_mul_ps(level, level), squared); }

    static I tableIndex(I phase) { return _mm_and_si128(_mm_srli_epi32(phase, 4), _mm_set1_epi32(0xFFF)); }
    static F gather(const float* table, I index) { return _mm_i32gather_ps(table, index, 4); }

    static I modulationOffset(F body, F attack) {
        const I rounded = halfOffsets(body, attack);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(rounded, _mm_set1_epi32(INT32_MIN))) != 0) [[unlikely]] {
            return lanekernel::exactModulationOffsets<Avx2Narrow>(body, attack);
        }
        return _mm_srai_epi32(rounded, 1);
    }
};

}  // namespace

void renderOneLaneAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers) {
    tickkernel::renderLane<Avx2>(lanes, first, ticks, buffers);
}

void renderFourLanesAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers) {
    lanekernel::renderTicks<Avx2Narrow>(lanes, first, ticks, buffers);
}

void renderEightLanesAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers) {
    lanekernel::renderTicks<Avx2>(lanes, first, ticks, buffers);
}

#endif
