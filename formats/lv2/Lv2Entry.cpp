// The one symbol the plug-in binary exports: hosts look the plug-in up here.
#include <lv2/core/lv2.h>

#include "formats/lv2/Lv2Plugin.h"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &formats::lv2::pluginDescriptor() : nullptr;
}
