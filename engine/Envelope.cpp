#include "engine/Envelope.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The shortest attack or release: an instant ramp would step the level.
constexpr double kMinimumRampTime = 0.0001;  // seconds
// A rate of 0.25 / (sampleRate * time) crosses the full range 0..1 in
// 4 * sampleRate * time ticks, which at two ticks per frame is 2 * time seconds
// of output.
constexpr float kRateScale = 0.25f;

}  // namespace

Envelope::Envelope(float attackRate, float decayRate, float sustainLevel, float releaseRate)
    : attackRate_(attackRate),
      decayRate_(decayRate),
      sustainLevel_(sustainLevel),
      releaseRate_(releaseRate) {}

Envelope::Rates Envelope::rates() const {
    return {attackRate_.load(kRelaxed), decayRate_.load(kRelaxed), sustainLevel_.load(kRelaxed),
            releaseRate_.load(kRelaxed)};
}

Envelope::Segment Envelope::segment(State state, const Rates& r) {
    switch (state) {
        case EnvAttack:
            return {Motion::kRise, r.attackRate, 1.0f, false, EnvDecay};
        case EnvDecay:
            return {Motion::kFall, r.decayRate, r.sustainLevel, true, EnvSustain};
        case EnvSustain:
            return {Motion::kHold, 0.0f, r.sustainLevel, true, EnvSustain};
        case EnvRelease:
            return {Motion::kFall, r.releaseRate, 0.0f, true, EnvIdle};
        case EnvFade:
            // A voice taken for the next note fades linearly, faster to silence
            // in loudness than the squared release.
            return {Motion::kFall, r.releaseRate, 0.0f, false, EnvIdle};
        case EnvIdle:
        default:
            return {Motion::kHold, 0.0f, 0.0f, false, EnvIdle};
    }
}

namespace {

// The ticks of one ramp from samples[k] on, until the ramp ends or the samples
// do; returns the index after the last tick done. One instance per kind of
// ramp keeps the per-tick loop free of choices.
template <bool kRises, bool kSquared>
int64_t applyRamp(const Envelope::Segment& s, float& level, bool& ended, float* samples, int64_t k, int64_t count,
                  float gain) {
    for (; k < count; ++k) {
        level = kRises ? level + s.rate : level - s.rate;
        ended = kRises ? level >= s.bound : level <= s.bound;
        if (ended) {
            level = s.bound;
        }
        samples[k] = (kSquared ? level * level : level) * samples[k] * gain;
        if (ended) {
            return k + 1;
        }
    }
    return k;
}

}  // namespace

void Envelope::applyTo(float* samples, int64_t count, float gain) {
    const Rates r = rates();
    State state = state_;
    float level = level_;
    int64_t k = 0;
    while (k < count) {
        const Segment s = segment(state, r);
        if (s.motion == Motion::kHold) {
            level = s.bound;
            const float held = s.squared ? level * level : level;
            for (; k < count; ++k) {
                samples[k] = held * samples[k] * gain;
            }
            break;
        }
        bool ended = false;
        const bool rises = s.motion == Motion::kRise;
        if (rises) {
            k = s.squared ? applyRamp<true, true>(s, level, ended, samples, k, count, gain)
                          : applyRamp<true, false>(s, level, ended, samples, k, count, gain);
        } else {
            k = s.squared ? applyRamp<false, true>(s, level, ended, samples, k, count, gain)
                          : applyRamp<false, false>(s, level, ended, samples, k, count, gain);
        }
        if (ended) {
            state = s.next;
        }
    }
    state_ = state;
    level_ = level;
}

void Envelope::setTimes(float sampleRate, double attackTime, double decayTime, double sustain, double releaseTime) {
    // Written so that NaN takes the floor too: a broken time must not leave a
    // rate that never reaches its target.
    if (!(attackTime >= kMinimumRampTime)) {
        attackTime = kMinimumRampTime;
    }
    if (!(releaseTime >= kMinimumRampTime)) {
        releaseTime = kMinimumRampTime;
    }
    // A decay time of 0 gives an infinite rate: the decay lands on the sustain
    // level at its first tick. NaN, negative and negative-zero times would give
    // a rate that never lands (or grows the level without bound), so they
    // count as 0.
    if (!(decayTime > 0.0)) {
        decayTime = 0.0;
    }
    const float base = kRateScale / sampleRate;
    attackRate_.store(static_cast<float>(base / attackTime), kRelaxed);
    decayRate_.store(static_cast<float>(base / decayTime), kRelaxed);
    sustainLevel_.store(static_cast<float>(sustain), kRelaxed);
    releaseRate_.store(static_cast<float>(base / releaseTime), kRelaxed);
}

void Envelope::restart() {
    state_ = EnvAttack;
    level_ = 0.0f;
}

void Envelope::setStateAndLevel(State state, float level) {
    state_ = state;
    level_ = level;
}
