// The tick loop for a voice left alone in a pass: its consecutive ticks side
// by side in the vector lanes.
//
// With voices in lanes (LaneKernel.h), a lone voice pays for a whole vector of
// empty ones. Here a vector holds ticks k .. k + S::kWidth - 1 of one voice
// instead. Only two things in a voice carry from one tick to the next: its
// envelopes (each level is the last one plus a step) and its filter. They run
// tick by tick in scalar registers, in their own loops, and everything else
// (the table lookups, the modulation and the levels) runs a vector of ticks
// at a time between them:
//     envelopes (scalar) -> modulators (vector) -> carrier (vector) -> filter (scalar)
// Every operation is the one Voice::render does for that tick, in the same
// order, so the results are its results to the bit.
//
// The same rules as LaneKernel.h apply: include this only from a file built
// for the instruction set of `S`, give `S` internal linkage there, and call
// nothing inline from other headers.
#pragma once

#include "engine/VoiceConstants.h"
#include "engine/lanes/LaneKernels.h"
#include "engine/lanes/VoiceLanes.h"

#include <cstdint>

namespace tickkernel {

using voiceconstants::kCarrierScale;
using voiceconstants::kFilterGain;
using voiceconstants::kFilterPole;
using voiceconstants::kOutputScale;

// Room for a chunk of ticks and the rest of the last vector (up to sixteen,
// keeping each row on a 64-byte boundary); the ticks beyond the chunk are
// computed from zero gains and thrown away.
constexpr int kRow = kLaneChunkTicks + 16;

// One envelope of one voice in scalar registers: the lanes' tick rule (see
// VoiceLanes::EnvelopeLanes) for a single lane. (`S` only keeps the code with
// the instruction set it is built for.)
template <class S>
struct EnvelopeRegisters {
    float level, delta, high, low;
    bool squared;
};

template <class S>
EnvelopeRegisters<S> loadEnvelope(const VoiceLanes::EnvelopeLanes& e, int lane) {
    return {e.level[lane], e.delta[lane], e.high[lane], e.low[lane], e.squared[lane] != 0};
}

// The rare tick that crosses the bound: the lanes' state machine clamps the
// level and moves the envelope on. The registers come back by value, so that
// the tick loop keeps them in registers rather than in memory.
template <class S>
[[gnu::noinline]] EnvelopeRegisters<S> crossEnvelope(VoiceLanes& lanes, int which, int lane, float next) {
    lanes.envelope[which].level[lane] = next;
    lanes.crossEnvelopes(which, 1u << lane);
    return loadEnvelope<S>(lanes.envelope[which], lane);
}

// One tick; returns the gain.
template <class S>
inline float tickEnvelope(EnvelopeRegisters<S>& r, VoiceLanes& lanes, int which, int lane) {
    const float next = r.level + r.delta;
    if (next >= r.high || next <= r.low) [[unlikely]] {
        const bool entered = r.squared;  // the tick's gain follows the state it began in
        r = crossEnvelope<S>(lanes, which, lane, next);
        return entered ? r.level * r.level : r.level;
    }
    r.level = next;
    return r.squared ? next * next : next;
}

// The gains of the three envelopes for `ticks` ticks, then zeros to the end of
// the last vector. The three chains are independent and share one loop so
// that they overlap.
template <class S>
[[gnu::noinline]] void renderGains(VoiceLanes& lanes, int lane, int ticks, float* gains) {
    constexpr int kA = VoiceLanes::kAttack;
    constexpr int kB = VoiceLanes::kBody;
    constexpr int kC = VoiceLanes::kCarrier;
    EnvelopeRegisters<S> attack = loadEnvelope<S>(lanes.envelope[kA], lane);
    EnvelopeRegisters<S> body = loadEnvelope<S>(lanes.envelope[kB], lane);
    EnvelopeRegisters<S> main = loadEnvelope<S>(lanes.envelope[kC], lane);
    for (int k = 0; k < ticks; ++k) {
        gains[kA * kRow + k] = tickEnvelope(attack, lanes, kA, lane);
        gains[kB * kRow + k] = tickEnvelope(body, lanes, kB, lane);
        gains[kC * kRow + k] = tickEnvelope(main, lanes, kC, lane);
    }
    const int vectorEnd = (ticks + S::kWidth - 1) / S::kWidth * S::kWidth;
    for (int k = ticks; k < vectorEnd; ++k) {
        gains[kA * kRow + k] = 0.0f;
        gains[kB * kRow + k] = 0.0f;
        gains[kC * kRow + k] = 0.0f;
    }
    lanes.envelope[kA].level[lane] = attack.level;
    lanes.envelope[kB].level[lane] = body.level;
    lanes.envelope[kC].level[lane] = main.level;
}

// The phases of ticks 1 .. S::kWidth after `phase`; the low 16 bits are the
// phase, and the bits above them are never read.
template <class S>
typename S::I firstPhases(uint32_t phase, uint32_t step) {
    alignas(64) uint32_t phases[S::kWidth];
    for (int i = 0; i < S::kWidth; ++i) {
        phase += step;
        phases[i] = phase;
    }
    return S::loadInt(phases);
}

template <class S>
typename S::I phaseStride(uint32_t step) {
    alignas(64) uint32_t strides[S::kWidth];
    for (uint32_t& stride : strides) {
        stride = step * static_cast<uint32_t>(S::kWidth);
    }
    return S::loadInt(strides);
}

// One modulator over the chunk: oscillator, envelope gain and level. A
// modulator that was silent when the chunk began (VoiceLanes::silentModulator,
// asked before the gains were made) writes zeros and looks nothing up.
template <class S>
[[gnu::noinline]] void renderModulator(VoiceLanes& lanes, int which, int lane, int ticks, bool silent,
                                       const float* gains, float* out, const float* sine) {
    if (silent) {
        for (int k = 0; k < ticks; k += S::kWidth) {
            S::store(out + k, S::set(0.0f));
        }
        lanes.advancePhases(which, lane, 1, ticks);
        return;
    }
    const uint32_t step = lanes.step[which][lane];
    typename S::I phase = firstPhases<S>(lanes.phase[which][lane], step);
    const typename S::I stride = phaseStride<S>(step);
    const typename S::F level = S::set(lanes.level[which][lane]);
    for (int k = 0; k < ticks; k += S::kWidth) {
        const typename S::F wave = S::gather(sine, S::tableIndex(phase));
        S::store(out + k, S::mul(S::mul(S::load(gains + k), wave), level));
        phase = S::addInt(phase, stride);
    }
    lanes.phase[which][lane] += static_cast<uint32_t>(ticks) * step;
}

// The carrier over the chunk, its lookup offset by the two modulators, under
// the main envelope, its level and the output scale.
template <class S>
[[gnu::noinline]] void renderCarrier(VoiceLanes& lanes, int lane, int ticks, const float* gains, const float* attack,
                                     const float* body, float* out, const float* sine) {
    constexpr int kC = VoiceLanes::kCarrier;
    const uint32_t step = lanes.step[kC][lane];
    typename S::I phase = firstPhases<S>(lanes.phase[kC][lane], step);
    const typename S::I stride = phaseStride<S>(step);
    const typename S::F level = S::set(lanes.level[kC][lane]);
    const typename S::F carrierScale = S::set(kCarrierScale);
    const typename S::F outputScale = S::set(kOutputScale);
    for (int k = 0; k < ticks; k += S::kWidth) {
        const typename S::I offset = S::modulationOffset(S::load(body + k), S::load(attack + k));
        const typename S::F wave = S::mul(S::gather(sine, S::tableIndex(S::addInt(offset, phase))), carrierScale);
        const typename S::F carrier = S::mul(S::mul(S::load(gains + k), wave), level);
        S::store(out + k, S::mul(carrier, outputScale));
        phase = S::addInt(phase, stride);
    }
    lanes.phase[kC][lane] += static_cast<uint32_t>(ticks) * step;
}

// The voice's ticks into its lane of `out` (stride VoiceLanes::kMaxLanes),
// through the low-cut filter when it runs.
template <class S>
[[gnu::noinline]] void writeTicks(VoiceLanes& lanes, int lane, int ticks, const float* carrier, float* out) {
    constexpr int kStride = VoiceLanes::kMaxLanes;
    if (!lanes.filtered) {
        for (int k = 0; k < ticks; ++k) {
            out[k * kStride + lane] = carrier[k];
        }
        return;
    }
    float input = lanes.filterInput[lane];
    float s1 = lanes.filterStage[0][lane];
    float s2 = lanes.filterStage[1][lane];
    float s3 = lanes.filterStage[2][lane];
    float s4 = lanes.filterStage[3][lane];
    for (int k = 0; k < ticks; ++k) {
        const float x = carrier[k];
        const float t1 = (x + input) * kFilterGain - kFilterPole * s1;
        const float t2 = (t1 + s1) * kFilterGain - kFilterPole * s2;
        const float t3 = (t2 + s2) * kFilterGain - kFilterPole * s3;
        const float t4 = (t3 + s3) * kFilterGain - kFilterPole * s4;
        s1 = t1;
        s2 = t2;
        s3 = t3;
        s4 = t4;
        input = x;
        out[k * kStride + lane] = x - t4;
    }
    lanes.filterInput[lane] = input;
    lanes.filterStage[0][lane] = s1;
    lanes.filterStage[1][lane] = s2;
    lanes.filterStage[2][lane] = s3;
    lanes.filterStage[3][lane] = s4;
}

// Renders `ticks` ticks (at most kLaneChunkTicks) of lane `lane` into its
// column of buffers.ticks, as the lane kernels do; buffers.attack and
// buffers.body serve as scratch.
template <class S>
void renderLane(VoiceLanes& lanes, int lane, int ticks, const LaneBuffers& buffers) {
    float* gains = buffers.attack;  // three rows: attack, body, main
    float* attack = buffers.body;
    float* body = buffers.body + kRow;
    float* carrier = buffers.body + 2 * kRow;
    constexpr int kA = VoiceLanes::kAttack;
    constexpr int kB = VoiceLanes::kBody;
    const bool attackSilent = lanes.silentModulator(kA, lane, 1);
    const bool bodySilent = lanes.silentModulator(kB, lane, 1);
    renderGains<S>(lanes, lane, ticks, gains);
    renderModulator<S>(lanes, kA, lane, ticks, attackSilent, gains + kA * kRow, attack, buffers.sine);
    renderModulator<S>(lanes, kB, lane, ticks, bodySilent, gains + kB * kRow, body, buffers.sine);
    renderCarrier<S>(lanes, lane, ticks, gains + VoiceLanes::kCarrier * kRow, attack, body, carrier, buffers.sine);
    writeTicks<S>(lanes, lane, ticks, carrier, buffers.ticks);
}

}  // namespace tickkernel
