// Holds the processor in the engine's floating-point mode for as long as it
// lives, and gives the caller's mode back at the end.
//
// The engine's sound is defined in one mode: results and inputs below the
// smallest normal float count as zero, and rounding is to nearest. Decaying
// tails (envelopes, the low-cut filter's memory, the chorus lines) shrink
// towards zero through the subnormal range, where the arithmetic gets many
// times slower and some hosts and drivers treat the samples badly; flushing
// them changes nothing above that range. A host may run its audio thread in
// any mode, so the engine sets its own at its entry, and every caller (a
// plug-in format, a player, a test) hears the same bits.
//
// On x86 the mode is the SSE control register (MXCSR), which the 64-bit and
// the 32-bit builds both use for their float arithmetic.
#pragma once

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define ORRELUNE_HAS_MXCSR 1
#endif

class FloatModeGuard {
public:
#if defined(ORRELUNE_HAS_MXCSR)
    FloatModeGuard()
        : saved_(_mm_getcsr()) {
        _mm_setcsr((saved_ & ~kRoundingMask) | kFlushToZero | kDenormalsAreZero);
    }
    ~FloatModeGuard() { _mm_setcsr(saved_); }
#else
    FloatModeGuard() = default;
#endif
    FloatModeGuard(const FloatModeGuard&) = delete;
    FloatModeGuard& operator=(const FloatModeGuard&) = delete;

#if defined(ORRELUNE_HAS_MXCSR)
    static constexpr unsigned int kFlushToZero = 0x8000;       // results below the normal range become zero
    static constexpr unsigned int kDenormalsAreZero = 0x0040;  // such inputs count as zero
    static constexpr unsigned int kRoundingMask = 0x6000;      // 0: round to nearest, ties to even

private:
    unsigned int saved_;
#endif
};
