#include "chorus/StereoChorus.h"

#include "numeric/FloorToInt.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kDefaultRate = 44100.0f;                     // Hz
constexpr double kReferencePeriod = 2.2675736961451248e-05;  // 1/44100 s: the rate the offset is tuned for
constexpr double kOffsetAtReference = 512.0;                 // samples of delay offset at 44100 Hz
// 1.2·π: the coefficient's sine argument times the sample rate, so that the
// oscillator turns 2·1.2·π radians per second, a 1.2 Hz sweep at every rate.
constexpr double kLfoAngle = 3.7699111002959187;
constexpr float kLfoDepth = 0.25f;        // the sweep (s ± 0.5) maps to 0.125..0.375
constexpr float kPositionScale = 512.0f;  // so the taps sweep 64..192 samples

double unmaskedOffset(float rate) { return static_cast<double>(rate) * kReferencePeriod * kOffsetAtReference; }

bool isUsableRate(float rate) {
    if (!(rate > 0.0f) || !std::isfinite(rate)) return false;
    return unmaskedOffset(rate) < 2147483648.0;
}

// Truncated toward zero and kept unmasked: the taps mask it when they read.
int32_t readOffsetForRate(float rate) { return static_cast<int32_t>(unmaskedOffset(rate)); }

}  // namespace

StereoChorus::StereoChorus()
    : read_(readOffsetForRate(kDefaultRate)),
      rate_(kDefaultRate) {}

void StereoChorus::setSampleRate(float newRate) {
    if (!isUsableRate(newRate)) return;
    rate_.store(newRate, std::memory_order_relaxed);
    read_.store(readOffsetForRate(newRate), std::memory_order_relaxed);
}

float StereoChorus::tap(const std::array<float, kLineLength>& line, int32_t baseIndex, float position) const {
    const int32_t whole = numeric::floorToInt(position);
    const float fraction = position - static_cast<float>(whole);
    const int32_t j = whole + baseIndex;

    const float yBefore = line[(j - 1) & kIndexMask];
    const float y0 = line[j & kIndexMask];
    const float y1 = line[(j + 1) & kIndexMask];
    const float y2 = line[(j + 2) & kIndexMask];

    // Four-point Catmull-Rom, kept in this exact form so every build rounds alike.
    const float c1 = (y1 - yBefore) * 0.5f;
    const float c3 = (y2 - yBefore) * 0.5f + (y0 - y1) * 1.5f;
    const float c2 = (yBefore - y0) + c1 - c3;
    return ((c3 * fraction + c2) * fraction + c1) * fraction + y0;
}

void StereoChorus::process(float* left, float* right, int32_t frames, float amount) {
    k_ = static_cast<float>(2.0 * std::sin(kLfoAngle / static_cast<double>(rate_.load(std::memory_order_relaxed))));
    if (frames <= 0) return;

    // The read index only changes between blocks, so it is taken once and
    // written back once.
    int32_t r = read_.load(std::memory_order_relaxed);
    for (int32_t done = 0; done < frames; done += kGroup) {
        const int32_t count = std::min(kGroup, frames - done);
        Group group{left + done, right + done, r, {}, {}};
        sweep(group, count);
        if (count < kGroup || !tapGroupAtOnce(group, amount)) {
            tapGroupFrameByFrame(group, count, amount);
        }
        r = (r + count) & kIndexMask;
    }
    read_.store(r, std::memory_order_relaxed);
}

void StereoChorus::sweep(Group& group, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        s0_ = s0_ - k_ * s1_;
        s1_ = s1_ + k_ * s0_;  // uses the new s0: this keeps the oscillator from drifting in amplitude
        const float m0 = (s0_ + 1.0f) * kLfoDepth;
        const float m1 = (s1_ + 1.0f) * kLfoDepth;
        group.leftPositions[i] = m0 * kPositionScale;
        group.rightPositions[i] = m1 * kPositionScale;
    }
}

void StereoChorus::tapGroupFrameByFrame(const Group& group, int32_t count, float amount) {
    int32_t r = group.readIndex;
    for (int32_t i = 0; i < count; ++i) {
        leftLine_[write_] = group.left[i];
        rightLine_[write_] = group.right[i];
        write_ = (write_ + 1) & kIndexMask;

        group.left[i] = tap(leftLine_, r, group.leftPositions[i]) * amount + group.left[i];
        group.right[i] = tap(rightLine_, r, group.rightPositions[i]) * amount + group.right[i];

        r = (r + 1) & kIndexMask;
    }
}

#if defined(__SSE2__)

namespace {

// Where one channel's taps over a group of four frames can be read as four
// consecutive samples per support point, the first of them at `first`: each
// position is a plain number from 0 up (so its floor is its truncation), all
// four have the same whole part (the taps then move on by one slot a frame,
// as the read index does), the twelve slots they read do not wrap around the
// end of the ring, and none of them is written by a later frame of the group
// (the group writes its four frames before it reads).
bool consecutiveTaps(const float* positions, int32_t readIndex, int32_t writeIndex, int32_t& first) {
    for (int32_t i = 0; i < 4; ++i) {
        if (!(positions[i] >= 0.0f && positions[i] < 2147483648.0f)) return false;
    }
    const auto whole = static_cast<int32_t>(positions[0]);
    for (int32_t i = 1; i < 4; ++i) {
        if (static_cast<int32_t>(positions[i]) != whole) return false;
    }
    first = (whole + readIndex - 1) & StereoChorus::kIndexMask;
    if (first + 3 + 3 > StereoChorus::kIndexMask) return false;
    // Frame t reads slots first + t .. first + t + 3 and frame u writes slot
    // writeIndex + u: a later frame's slot (u > t) is read only when
    // first - writeIndex lies in -2 .. 3.
    const int32_t ahead = (first - writeIndex + 2) & StereoChorus::kIndexMask;
    return ahead > 5;
}

// The four taps of one channel, each exactly as tap() computes it, then mixed
// into the dry samples at `dry` as process() mixes one.
void mixTaps(const float* line, int32_t first, const float* positions, int32_t whole, float amount, float* dry) {
    const __m128 fraction = _mm_sub_ps(_mm_loadu_ps(positions), _mm_set1_ps(static_cast<float>(whole)));
    const __m128 yBefore = _mm_loadu_ps(line + first);
    const __m128 y0 = _mm_loadu_ps(line + first + 1);
    const __m128 y1 = _mm_loadu_ps(line + first + 2);
    const __m128 y2 = _mm_loadu_ps(line + first + 3);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 c1 = _mm_mul_ps(_mm_sub_ps(y1, yBefore), half);
    const __m128 c3 =
        _mm_add_ps(_mm_mul_ps(_mm_sub_ps(y2, yBefore), half), _mm_mul_ps(_mm_sub_ps(y0, y1), _mm_set1_ps(1.5f)));
    const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(yBefore, y0), c1), c3);
    __m128 wet = _mm_add_ps(_mm_mul_ps(c3, fraction), c2);
    wet = _mm_add_ps(_mm_mul_ps(wet, fraction), c1);
    wet = _mm_add_ps(_mm_mul_ps(wet, fraction), y0);
    _mm_storeu_ps(dry, _mm_add_ps(_mm_mul_ps(wet, _mm_set1_ps(amount)), _mm_loadu_ps(dry)));
}

}  // namespace

bool StereoChorus::tapGroupAtOnce(const Group& group, float amount) {
    int32_t leftFirst = 0;
    int32_t rightFirst = 0;
    if (!consecutiveTaps(group.leftPositions, group.readIndex, write_, leftFirst) ||
        !consecutiveTaps(group.rightPositions, group.readIndex, write_, rightFirst)) {
        return false;
    }
    for (int32_t i = 0; i < kGroup; ++i) {
        leftLine_[write_] = group.left[i];
        rightLine_[write_] = group.right[i];
        write_ = (write_ + 1) & kIndexMask;
    }
    mixTaps(leftLine_.data(), leftFirst, group.leftPositions, static_cast<int32_t>(group.leftPositions[0]), amount,
            group.left);
    mixTaps(rightLine_.data(), rightFirst, group.rightPositions, static_cast<int32_t>(group.rightPositions[0]), amount,
            group.right);
    return true;
}

#else

bool StereoChorus::tapGroupAtOnce(const Group&, float) { return false; }

#endif
