// What the plug-in takes from the features a host passes at instantiation:
// the URID map (required) and, when the host gives them as options, the
// longest block it will run.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>

namespace formats::lv2 {

struct HostFeatures {
    const LV2_URID_Map* map = nullptr;
    // bufsz:maxBlockLength, else bufsz:nominalBlockLength, when an option
    // gives it as a positive atom:Int.
    std::optional<int32_t> maxBlockFrames;

    // Reads a null-terminated feature array (a null array counts as empty).
    static HostFeatures read(const LV2_Feature* const* features);
};

}  // namespace formats::lv2
