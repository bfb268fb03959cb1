#pragma once

#include "engine/lanes/VoiceLanes.h"

// The tick loops for each instruction set, each built in its own source file
// for that set. They exist when the build targets x86 (ORRELUNE_LANE_KERNELS)
// and may be called only on a processor that has the set.
//
// Where a kernel reads and writes: the sine table as floats, the tick
// results (tick k of lane l at ticks[k * VoiceLanes::kMaxLanes + l]) and two
// scratch arrays of the same shape for the modulators.
struct LaneBuffers {
    const float* sine;
    float* ticks;
    float* attack;
    float* body;
};

// A kernel renders `ticks` ticks (at most kLaneChunkTicks) of the lanes
// first .. first + width - 1 of `lanes` into buffers.ticks and leaves those
// lanes' state as the ticks leave it. Lanes beyond lanes.laneCount hold
// silence and may be rendered with the others.
using LaneKernel = void (*)(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers);

// One kernel call's share of the sounding voices.
struct LanePass {
    LaneKernel kernel;
    int first;
    int width;
};

// The most ticks a kernel renders in one call: 8 KiB for each of the three
// tick arrays, which stay in the first-level cache with the 16 KiB sine table.
inline constexpr int kLaneChunkTicks = 128;

void renderOneLaneAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers);  // eight ticks a vector
void renderFourLanesAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers);
void renderEightLanesAvx2(VoiceLanes& lanes, int first, int ticks, const LaneBuffers& buffers);
