// The one symbol the UI binary exports: hosts look the panel up here.
#include <lv2/ui/ui.h>

#include "formats/lv2/Lv2Ui.h"

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &formats::lv2::uiDescriptor() : nullptr;
}
