/*
 * Clamps an event time into a block: 0 for negative times or empty blocks, otherwise at most
 * frames - 1.
 */
#include "formats/lv2/AtomMidiReader.h"

namespace formats::lv2::detail {

int32_t clampedFrame(int64_t time, uint32_t frames) {
    if (time <= 0 || frames == 0) return 0;
    const int64_t last = static_cast<int64_t>(frames) - 1;
    return static_cast<int32_t>(time < last ? time : last);
}

}  // namespace formats::lv2::detail
