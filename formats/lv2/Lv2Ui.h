// The panel as an LV2 X11 UI. The UI keeps an instrument of its own as the
// panel's model: port events from the host set its parameters, which the panel
// shows, and a control the user moves goes back to the host through the
// port-write function. It needs no access to the plug-in instance.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>

#include "formats/common/HostedInstrument.h"

namespace formats::lv2 {

class Lv2Ui final : public InstrumentListener {
public:
    // Null without a parent window, or when the panel cannot open in it.
    static std::unique_ptr<Lv2Ui> create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                         const LV2_Feature* const* features);
    ~Lv2Ui() override;

    // The window the panel lives in, a child of the host's parent window.
    LV2UI_Widget widget() const;
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    int idle();

    void parameterEdited(int32_t index, float value) override;

private:
    Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller);

    HostedInstrument model_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    unsigned long panelWindow_ = 0;
};

const LV2UI_Descriptor& uiDescriptor();

}  // namespace formats::lv2
