#pragma once

// The envelope's state machine one tick at a time, written out state by
// state as a plain reference for the engine's segment rules, and a way to
// tick a real Envelope once.

#include "engine/Envelope.h"

struct ReferenceEnvelope {
    Envelope::State state = Envelope::EnvAttack;  // a note start leaves attack at level 0
    float level = 0.0f;
    Envelope::Rates rates{};

    // Advances one tick and returns its gain.
    float tick() {
        switch (state) {
            case Envelope::EnvAttack:
                level += rates.attackRate;
                if (level >= 1.0f) {
                    level = 1.0f;
                    state = Envelope::EnvDecay;
                }
                return level;
            case Envelope::EnvDecay:
                level -= rates.decayRate;
                if (rates.sustainLevel >= level) {
                    level = rates.sustainLevel;
                    state = Envelope::EnvSustain;
                }
                return level * level;
            case Envelope::EnvSustain:
                level = rates.sustainLevel;
                return level * level;
            case Envelope::EnvRelease:
                level -= rates.releaseRate;
                if (level <= 0.0f) {
                    level = 0.0f;
                    state = Envelope::EnvIdle;
                }
                return level * level;
            case Envelope::EnvFade:
                level -= rates.releaseRate;
                if (level <= 0.0f) {
                    level = 0.0f;
                    state = Envelope::EnvIdle;
                }
                return level;
            case Envelope::EnvIdle:
            default:
                level = 0.0f;
                return 0.0f;
        }
    }
};

// One tick of a real envelope: its gain, read through a sample of 1.
inline float tickOnce(Envelope& envelope) {
    float sample = 1.0f;
    envelope.applyTo(&sample, 1, 1.0f);
    return sample;
}
