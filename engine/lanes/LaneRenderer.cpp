#include "engine/lanes/LaneRenderer.h"

#include <algorithm>

namespace {

// What the processor can run, asked once. The compiler's own query also
// checks that the operating system saves the wide registers.
bool hasAvx2() {
#if defined(ORRELUNE_LANE_KERNELS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool hasAvx512() {
#if defined(ORRELUNE_LANE_KERNELS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

// The kernel for this many sounding voices within the chosen width. Lanes
// beyond the sounding voices cost as much as full ones, so few voices take
// narrow lanes: up to four take one four-lane pass, up to eight one eight-lane
// pass, and with AVX2 alone nine take eight lanes and then four. Nine voices
// take one sixteen-lane pass where AVX-512 is there: it was the fastest on the
// development machine when quiet.
LaneKernel kernelFor(LaneRenderer::Width width, int laneCount) {
#if defined(ORRELUNE_LANE_KERNELS)
    const auto widest = static_cast<int32_t>(width);
    if (widest == 0) {
        return nullptr;
    }
    if (laneCount > 8 && widest >= 16) {
        return renderLanesAvx512;
    }
    if (widest >= 8) {
        return renderLanesAvx2;
    }
    return renderLanesAvx2Narrow;
#else
    (void)width;
    (void)laneCount;
    return nullptr;
#endif
}

}  // namespace

LaneRenderer::LaneRenderer(const SineTable& table) {
    for (int i = 0; i < SineTable::kSize; ++i) {
        sine_[i] = static_cast<float>(table[i]);  // exact: 16-bit integers
    }
    setWidth(widestAvailable());
}

LaneRenderer::Width LaneRenderer::widestAvailable() {
    static const Width widest = hasAvx512() ? Width::kSixteen : (hasAvx2() ? Width::kEight : Width::kNone);
    return widest;
}

bool LaneRenderer::setWidth(Width width) {
    const bool known =
        width == Width::kNone || width == Width::kFour || width == Width::kEight || width == Width::kSixteen;
    if (!known || static_cast<int32_t>(width) > static_cast<int32_t>(widestAvailable())) {
        return false;
    }
    width_ = width;
    return true;
}

bool LaneRenderer::render(Voice* voices, int count, int32_t frames, float* output) {
    if (width_ == Width::kNone) {
        return false;
    }
    if (frames < 1) {
        return true;  // Voice::render does nothing either
    }
    if (!lanes_.load(voices, count)) {
        return false;
    }
    if (lanes_.laneCount == 0) {
        return true;
    }
    const LaneKernel kernel = kernelFor(width_, lanes_.laneCount);
    const LaneBuffers buffers{sine_, ticks_, attack_, body_};
    constexpr int32_t kChunkFrames = kChunkTicks / 2;
    for (int32_t done = 0; done < frames; done += kChunkFrames) {
        const int32_t length = std::min(kChunkFrames, frames - done);
        kernel(lanes_, 2 * length, buffers);
        addTicks(length, output + done);
    }
    lanes_.store();
    return true;
}

// Frame j receives ticks 2j and 2j + 1 of each voice in index order, added one
// after the other, exactly as the voices add them one call after another.
// Voice by voice over the whole chunk, so that the frames' sums do not wait on
// each other.
void LaneRenderer::addTicks(int32_t frames, float* output) const {
    constexpr int kRow = VoiceLanes::kMaxLanes;
    for (int lane = 0; lane < lanes_.laneCount; ++lane) {
        const float* ticks = ticks_ + lane;
        for (int32_t j = 0; j < frames; ++j) {
            float frame = output[j];
            frame += ticks[(2 * j) * kRow];
            frame += ticks[(2 * j + 1) * kRow];
            output[j] = frame;
        }
    }
}
