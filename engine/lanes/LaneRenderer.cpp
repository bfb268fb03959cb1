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

// The passes that render `laneCount` sounding voices with kernels at most
// `widest` lanes wide. Empty lanes cost as much as full ones, so each pass is
// the narrowest that holds the voices left, and a voice left alone takes the
// kernel that puts its own ticks side by side: three times as fast as a pass
// of four lanes with three of them empty. Nine voices thus take eight lanes
// and then one (on the development machine that beat one pass of sixteen
// lanes by a third). The widths never grow from pass to pass, so every pass
// starts on a boundary of its width, as the kernels' aligned loads need.
int planPasses(LaneRenderer::Width width, int laneCount, LanePass* passes) {
    int count = 0;
#if defined(ORRELUNE_LANE_KERNELS)
    const auto widest = static_cast<int32_t>(width);
    for (int first = 0; widest > 0 && first < laneCount; first += passes[count++].width) {
        const int left = laneCount - first;
        if (left == 1 || widest == 1) {
            passes[count] = {renderOneLaneAvx2, first, 1};
        } else if (left <= 4 || widest == 4) {
            passes[count] = {renderFourLanesAvx2, first, 4};
        } else {
            passes[count] = {renderEightLanesAvx2, first, 8};
        }
    }
#else
    (void)width;
    (void)laneCount;
    (void)passes;
#endif
    return count;
}

}  // namespace

LaneRenderer::LaneRenderer(const SineTable& table) {
    for (int i = 0; i < SineTable::kSize; ++i) {
        sine_[i] = static_cast<float>(table[i]);  // exact: 16-bit integers
    }
    setWidth(widestAvailable());
}

LaneRenderer::Width LaneRenderer::widestAvailable() {
    static const Width widest = hasAvx2() ? Width::kEight : Width::kNone;
    return widest;
}

bool LaneRenderer::setWidth(Width width) {
    const bool known = width == Width::kNone || width == Width::kOne || width == Width::kFour || width == Width::kEight;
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
    LanePass passes[VoiceLanes::kMaxLanes];
    const int passCount = planPasses(width_, lanes_.laneCount, passes);
    const LaneBuffers buffers{sine_, ticks_, attack_, body_};
    constexpr int32_t kChunkFrames = kChunkTicks / 2;
    for (int32_t done = 0; done < frames; done += kChunkFrames) {
        const int32_t length = std::min(kChunkFrames, frames - done);
        for (int p = 0; p < passCount; ++p) {
            passes[p].kernel(lanes_, passes[p].first, 2 * length, buffers);
        }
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
