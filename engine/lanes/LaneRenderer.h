#pragma once

#include "engine/SineTable.h"
#include "engine/lanes/LaneKernels.h"
#include "engine/lanes/VoiceLanes.h"

#include <cstdint>

class Voice;

// Renders all sounding voices side by side, one voice per vector lane, with the
// same bits as Voice::render called on each voice in index order. Voices are
// independent, so putting them in lanes changes nothing in any voice's
// arithmetic; only the serial parts (envelopes, filter) of different voices
// now run in one instruction.
//
// The vector width is chosen when the renderer is built, from what the
// processor offers; without a usable set the renderer declines and the engine
// renders voice by voice.
class LaneRenderer {
public:
    enum class Width : int32_t {
        kNone = 0,   // voice by voice
        kOne = 1,    // AVX2, one voice a pass with eight of its ticks side by side
        kFour = 4,   // AVX2 in 128-bit registers: nine voices take two passes of four and one of one
        kEight = 8,  // AVX2: nine voices take a pass of eight and one of one
    };

    static constexpr int kChunkTicks = kLaneChunkTicks;

    explicit LaneRenderer(const SineTable& table);

    // The widest set this processor and build can run.
    static Width widestAvailable();

    // Uses lanes up to `width` wide when the processor has them (or kNone,
    // always possible); returns whether it was taken. Within that width each
    // stretch runs on lanes chosen for its number of sounding voices.
    bool setWidth(Width width);
    Width width() const { return width_; }

    // Does for `voices[0..count-1]` what Voice::render(frames, output, ...)
    // does for each in turn. Returns false, having changed nothing, when it
    // leaves the stretch to Voice::render: no vector set in use, or a voice
    // holds a value that only the scalar code reproduces. The caller holds
    // the engine's floating-point mode (FloatModeGuard): the kernels round in it.
    bool render(Voice* voices, int count, int32_t frames, float* output);

private:
    void addTicks(int32_t frames, float* output) const;

    alignas(64) float sine_[SineTable::kSize];
    alignas(64) float ticks_[kChunkTicks * VoiceLanes::kMaxLanes];
    alignas(64) float attack_[kChunkTicks * VoiceLanes::kMaxLanes];
    alignas(64) float body_[kChunkTicks * VoiceLanes::kMaxLanes];
    VoiceLanes lanes_{};
    Width width_ = Width::kNone;
};
