#include "engine/lanes/VoiceLanes.h"

#include "engine/NumericHelpers.h"
#include "engine/Voice.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr float kNever = std::numeric_limits<float>::quiet_NaN();  // a bound no level crosses
constexpr int32_t kSquared = -1;
constexpr int32_t kLinear = 0;

// Sets the tick of one lane for its state from the envelope's segment. A
// falling ramp adds the negated rate, which is subtracting it, bit for bit. A
// hold sets its level here, as its first tick would, and then adds -0, which
// leaves every level as it is.
void setSegment(VoiceLanes::EnvelopeLanes& e, int lane) {
    const Envelope::Segment s = Envelope::segment(e.state[lane], e.rates[lane]);
    float delta = -0.0f;
    float high = kNever;
    float low = kNever;
    switch (s.motion) {
        case Envelope::Motion::kRise:
            delta = s.rate;
            high = s.bound;
            break;
        case Envelope::Motion::kFall:
            delta = -s.rate;
            low = s.bound;
            break;
        case Envelope::Motion::kHold:
            e.level[lane] = s.bound;
            break;
    }
    e.delta[lane] = delta;
    e.high[lane] = high;
    e.low[lane] = low;
    e.squared[lane] = s.squared ? kSquared : kLinear;
}

// NaN is the one value whose bits a vector operation may pass on differently
// from the scalar code (which operand's payload survives), so a voice that
// holds one is rendered by Voice::render instead.
bool anyNaN(std::initializer_list<float> values) {
    for (float v : values) {
        if (std::isnan(v)) {
            return true;
        }
    }
    return false;
}

bool loadEnvelope(VoiceLanes::EnvelopeLanes& e, int lane, const Envelope& envelope) {
    const Envelope::Rates r = envelope.rates();
    e.rates[lane] = r;
    e.state[lane] = envelope.state();
    e.level[lane] = envelope.level();
    setSegment(e, lane);
    return !anyNaN({r.attackRate, r.decayRate, r.sustainLevel, r.releaseRate, envelope.level()});
}

// A lane that renders silence: no phase movement, no level, an idle envelope.
void clearLane(VoiceLanes& lanes, int lane) {
    for (int o = 0; o < VoiceLanes::kOscillators; ++o) {
        lanes.phase[o][lane] = 0;
        lanes.step[o][lane] = 0;
        lanes.level[o][lane] = 0.0f;
        VoiceLanes::EnvelopeLanes& e = lanes.envelope[o];
        e.state[lane] = Envelope::EnvIdle;
        e.rates[lane] = {};
        setSegment(e, lane);
    }
    lanes.filterInput[lane] = 0.0f;
    for (auto& stage : lanes.filterStage) {
        stage[lane] = 0.0f;
    }
    lanes.voice[lane] = nullptr;
}

}  // namespace

bool VoiceLanes::load(Voice* voices, int count) {
    laneCount = 0;
    filtered = false;
    bool exact = true;
    for (int index = 0; index < count && index < kMaxLanes; ++index) {
        Voice& v = voices[index];
        if (!v.active()) {
            continue;
        }
        const int lane = laneCount++;
        const Voice::Levels levels = v.readLevels();
        filtered = levels.filtered;  // one parameter, the same for every voice
        voice[lane] = &v;

        phase[kAttack][lane] = v.attackPhase();
        phase[kBody][lane] = v.bodyPhase();
        phase[kCarrier][lane] = v.carrierPhase();
        step[kAttack][lane] = bentStep(index, kAttack, v, v.attackStep());
        step[kBody][lane] = bentStep(index, kBody, v, v.bodyStep());
        step[kCarrier][lane] = bentStep(index, kCarrier, v, v.carrierStep());
        level[kAttack][lane] = levels.attack;
        level[kBody][lane] = levels.body;
        level[kCarrier][lane] = levels.output;
        exact = exact && !anyNaN({levels.attack, levels.body, levels.output});

        exact = loadEnvelope(envelope[kAttack], lane, v.attackEnvelope()) && exact;
        exact = loadEnvelope(envelope[kBody], lane, v.bodyEnvelope()) && exact;
        exact = loadEnvelope(envelope[kCarrier], lane, v.mainEnvelope()) && exact;

        filterInput[lane] = v.filter().input();
        for (int s = 0; s < LowCutFilter::kStages; ++s) {
            filterStage[s][lane] = v.filter().stages()[static_cast<unsigned>(s)];
        }
    }
    for (int lane = laneCount; lane < kMaxLanes; ++lane) {
        clearLane(*this, lane);
    }
    return exact;
}

void VoiceLanes::store() const {
    for (int lane = 0; lane < laneCount; ++lane) {
        Voice& v = *voice[lane];
        v.attackEnvelope().setStateAndLevel(envelope[kAttack].state[lane], envelope[kAttack].level[lane]);
        v.bodyEnvelope().setStateAndLevel(envelope[kBody].state[lane], envelope[kBody].level[lane]);
        v.mainEnvelope().setStateAndLevel(envelope[kCarrier].state[lane], envelope[kCarrier].level[lane]);
        LowCutFilter filter;
        if (filtered) {
            std::array<float, LowCutFilter::kStages> stages{};
            for (int s = 0; s < LowCutFilter::kStages; ++s) {
                stages[static_cast<unsigned>(s)] = filterStage[s][lane];
            }
            filter.restore(filterInput[lane], stages);
        }
        v.storeRendered(static_cast<uint16_t>(phase[kAttack][lane]), static_cast<uint16_t>(phase[kBody][lane]),
                        static_cast<uint16_t>(phase[kCarrier][lane]), filtered ? &filter : nullptr);
    }
}

void VoiceLanes::crossEnvelopes(int which, uint32_t laneBits) {
    EnvelopeLanes& e = envelope[which];
    for (int lane = 0; lane < kMaxLanes; ++lane) {
        if ((laneBits & (1u << lane)) == 0) {
            continue;
        }
        // Only ramps have a bound to cross: it is where the ramp lands.
        const Envelope::Segment s = Envelope::segment(e.state[lane], e.rates[lane]);
        e.level[lane] = s.bound;
        e.state[lane] = s.next;
        setSegment(e, lane);
    }
}

uint32_t VoiceLanes::bentStep(int voiceIndex, int oscillator, const Voice& voice, int16_t step) {
    BentStep& memo = bentSteps[voiceIndex][oscillator];
    const uint32_t factorBits = std::bit_cast<uint32_t>(voice.pitchFactor());
    if (memo.step != step || memo.factorBits != factorBits) {
        memo = {step, factorBits, voice.bentStep(step)};
    }
    return static_cast<uint32_t>(memo.bent);
}

bool VoiceLanes::silentModulator(int which, int first, int count) const {
    const EnvelopeLanes& e = envelope[which];
    for (int lane = first; lane < first + count; ++lane) {
        // Only a hold has no bound on either side, and a hold adds -0.
        const bool holds = std::isnan(e.high[lane]) && std::isnan(e.low[lane]);
        if (!holds || e.level[lane] != 0.0f || !std::isfinite(level[which][lane])) {
            return false;
        }
    }
    return true;
}

void VoiceLanes::advancePhases(int which, int first, int count, int ticks) {
    for (int lane = first; lane < first + count; ++lane) {
        phase[which][lane] += static_cast<uint32_t>(ticks) * step[which][lane];
    }
}

int32_t VoiceLanes::exactModulationOffset(float body, float attack) {
    return numeric::floorToInt(2.0 * static_cast<double>(body) + static_cast<double>(attack));
}
