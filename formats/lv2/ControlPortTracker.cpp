#include "formats/lv2/ControlPortTracker.h"

#include <cstring>

namespace formats::lv2 {

namespace {
// Compared as bit patterns: a NaN the host keeps sending is not news every
// time, and a change between +0 and -0 is still a change of the port.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void ControlPortTracker::seed(uint32_t index, float value) {
    if (index >= kControlPortCount) return;
    seen_[index] = value;
    known_[index] = true;
}

bool ControlPortTracker::changed(uint32_t index, float value) {
    if (index >= kControlPortCount) return false;
    const bool news = !known_[index] || !sameBits(seen_[index], value);
    seen_[index] = value;
    known_[index] = true;
    return news;
}

}  // namespace formats::lv2
