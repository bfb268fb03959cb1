// Tells a real change of a control port from a value the host merely still
// holds. The instrument takes a port's value only when it differs from what
// the last run saw there; after a state restore the ports are read afresh at
// the next run without being applied, so values the host kept from before the
// restore cannot undo it.
#pragma once

#include <array>
#include <cstdint>

#include "formats/lv2/Lv2Identity.h"

namespace formats::lv2 {

class ControlPortTracker {
public:
    // Until the first run, "seen" means the instrument's own values: ports the
    // host leaves at their defaults then change nothing.
    void seed(uint32_t index, float value);
    // The next run takes whatever the ports hold as already applied.
    void resyncAtNextRun() { resync_ = true; }
    // Whether the port's value is news to the instrument; records it as seen.
    bool changed(uint32_t index, float value);
    // Called once per run after every port was looked at.
    void endRun() { resync_ = false; }

private:
    std::array<float, kControlPortCount> seen_{};
    std::array<bool, kControlPortCount> known_{};
    bool resync_ = false;
};

}  // namespace formats::lv2
