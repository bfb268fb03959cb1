// Tells a real change of a control port from a value the instrument already
// has. The instrument takes a port's value only when it differs from what it
// last took there or was given by a state restore: a host that keeps sending
// the same value does not recompute envelopes every run, and a session whose
// ports hold the restored values changes nothing after the restore, while a
// port the host holds at another value (its own saved value, newer than the
// state) is applied as the host shows it.
#pragma once

#include <array>
#include <cstdint>

#include "formats/lv2/Lv2Identity.h"

namespace formats::lv2 {

class ControlPortTracker {
public:
    // What the instrument now holds, from its construction or a state restore.
    void seed(uint32_t index, float value);
    // Whether the port's value is news to the instrument; records it as seen.
    bool changed(uint32_t index, float value);

private:
    std::array<float, kControlPortCount> seen_{};
    std::array<bool, kControlPortCount> known_{};
};

}  // namespace formats::lv2
