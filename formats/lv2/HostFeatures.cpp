/*
 * Scans the host's feature array for the URID map and the options list, then walks the options for
 * a block length only when both are present. The map comes first because option keys and types are
 * URIDs: the URIs for bufsz:maxBlockLength, bufsz:nominalBlockLength and atom:Int are mapped
 * before the walk. A usable maximum length ends the walk at once; otherwise the first usable
 * nominal length is kept as the fallback.
 */
#include "formats/lv2/HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>

namespace formats::lv2 {

namespace {

bool named(const LV2_Feature* feature, const char* uri) { return feature->URI && std::strcmp(feature->URI, uri) == 0; }

// The value of an integer option, when it is one.
std::optional<int32_t> intOption(const LV2_Options_Option& option, LV2_URID atomInt) {
    // Only a 32-bit atom:Int with a value pointer is read, and its bytes are copied out with
    // memcpy.
    if (option.type != atomInt || option.size != sizeof(int32_t) || !option.value) return std::nullopt;
    int32_t value = 0;
    std::memcpy(&value, option.value, sizeof value);
    // Zero or a negative length counts as no option, so a maxBlockLength of 0 falls through to the
    // nominal length.
    if (value <= 0) return std::nullopt;
    return value;
}

std::optional<int32_t> blockLengthOption(const LV2_Options_Option* options, const LV2_URID_Map& map) {
    const LV2_URID atomInt = map.map(map.handle, LV2_ATOM__Int);
    const LV2_URID maxLength = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalLength = map.map(map.handle, LV2_BUF_SIZE__nominalBlockLength);
    std::optional<int32_t> nominal;
    // The array ends at an entry whose key and value are both zero; an entry with a zero key but a
    // value is stepped over.
    for (const LV2_Options_Option* option = options; option->key != 0 || option->value; ++option) {
        // Options for any context other than the whole instance are skipped.
        if (option->context != LV2_OPTIONS_INSTANCE) continue;
        if (option->key == maxLength) {
            if (auto value = intOption(*option, atomInt)) return value;
        } else if (option->key == nominalLength && !nominal) {
            // An unusable nominal entry leaves nominal empty, so a later one can still fill it.
            nominal = intOption(*option, atomInt);
        }
    }
    return nominal;
}

}  // namespace

HostFeatures HostFeatures::read(const LV2_Feature* const* features) {
    HostFeatures found;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* entry = features; entry && *entry; ++entry) {
        const LV2_Feature* feature = *entry;
        if (named(feature, LV2_URID__map)) {
            found.map = static_cast<const LV2_URID_Map*>(feature->data);
        } else if (named(feature, LV2_OPTIONS__options)) {
            options = static_cast<const LV2_Options_Option*>(feature->data);
        }
    }
    // A map without its function is no map at all.
    if (found.map && !found.map->map) found.map = nullptr;
    // Options are read only after the whole array is scanned, since the map may come after the
    // options feature.
    if (options && found.map) found.maxBlockFrames = blockLengthOption(options, *found.map);
    return found;
}

}  // namespace formats::lv2
