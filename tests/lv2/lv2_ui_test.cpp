// The panel's LV2 UI binary loaded the way a host loads it (dlopen, then
// lv2ui_descriptor), embedded in a real X11 parent window: it shows the
// panel pixel for pixel at the values the host sends, and a click on the
// panel reaches the host through the port-write function. Needs a display:
// scripts/x11-checks.sh runs these in Xvfb.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/common/HostedInstrument.h"
#include "formats/lv2/Lv2Identity.h"
#include "tests/x11/ExpectedPanel.h"
// Xlib last: its macros would rename words in the headers above.
#include "tests/x11/TestDisplay.h"

namespace x11test {
namespace {

constexpr int kHostX = 100;
constexpr int kHostY = 100;
// The inside of the "A Mode" switch (left 24, top 39, 25 by 17).
constexpr int kSwitchX = 36;
constexpr int kSwitchY = 47;
constexpr uint32_t kSwitchPort = 0;

struct PortWrite {
    uint32_t port, size, protocol;
    float value;
};

class Lv2UiInX11 : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        screen = TestDisplay::open(why);
        if (!screen) GTEST_SKIP() << why;
        const std::string path = std::string(ORRELUNE_LV2_BUNDLE) + "/" + formats::lv2::kUiBinary;
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, formats::lv2::kUiUri);
        EXPECT_EQ(entry(1), nullptr);
        hostWindow = screen->createHostWindow(kHostX, kHostY, kPanelWidth, kPanelHeight);
        screen->movePointer(0, 0);
    }

    void TearDown() override {
        if (ui) descriptor->cleanup(ui);
        if (screen && hostWindow) screen->destroyWindow(hostWindow);
        if (module) dlclose(module);
    }

    // Instantiates as a host does, with or without the parent window.
    LV2UI_Handle instantiate(bool withParent) {
        resize.handle = this;
        resize.ui_resize = [](LV2UI_Feature_Handle handle, int width, int height) {
            static_cast<Lv2UiInX11*>(handle)->announced = {width, height};
            return 0;
        };
        LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow))};
        LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        std::vector<const LV2_Feature*> features = {&resizeFeature};
        if (withParent) features.push_back(&parent);
        features.push_back(nullptr);
        auto write = [](LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                        const void* buffer) {
            PortWrite entry{port, size, protocol, 0.0f};
            if (size == sizeof(float)) std::memcpy(&entry.value, buffer, sizeof(float));
            static_cast<Lv2UiInX11*>(controller)->writes.push_back(entry);
        };
        return descriptor->instantiate(descriptor, formats::lv2::kPluginUri, ORRELUNE_LV2_BUNDLE "/", write, this,
                                       &widget, features.data());
    }

    void sendValues(const std::vector<float>& values) {
        for (uint32_t i = 0; i < values.size(); ++i) descriptor->port_event(ui, i, sizeof(float), 0, &values[i]);
    }

    // Idles the UI as a host does until `done` holds; false if it never does
    // within a time no healthy run comes near.
    bool idleUntil(const std::function<bool()>& done) {
        auto idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        if (!idle) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (idle->idle(ui) != 0) return false;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::string waitForPanel(const std::vector<float>& values) {
        std::string difference;
        idleUntil([&] {
            const auto shown = screen->readPixels(hostWindow, kPanelWidth, kPanelHeight);
            difference = pictureDifference(shown, expectedPanel(values), kPanelWidth);
            return difference.empty();
        });
        return difference;
    }

    std::unique_ptr<TestDisplay> screen;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    Window hostWindow = 0;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resize{};
    std::pair<int, int> announced{0, 0};
    std::vector<PortWrite> writes;
};

TEST_F(Lv2UiInX11, ShowsThePanelAtTheHostsValues) {
    ui = instantiate(true);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(announced, std::make_pair(kPanelWidth, kPanelHeight));
    EXPECT_EQ(screen->childCount(hostWindow), 1);
    EXPECT_NE(widget, nullptr);  // the panel's own window, inside the parent
    std::vector<float> values;
    for (int32_t i = 0; i < kParameterCount; ++i) values.push_back(formats::HostedInstrument::defaultValue(i));
    EXPECT_EQ(waitForPanel(values), "");
    // Automation played by the host: switches flipped, knobs turned.
    values[0] = 1.0f - values[0];
    values[4] = 0.9f;
    values[1] = 0.0f;
    values[10] = 0.73f;
    values[11] = 1.0f;
    sendValues(values);
    EXPECT_EQ(waitForPanel(values), "");
    EXPECT_TRUE(writes.empty());  // the host's own values are not echoed back
}

TEST_F(Lv2UiInX11, ClickWritesThePort) {
    ui = instantiate(true);
    ASSERT_NE(ui, nullptr);
    std::vector<float> values(kParameterCount, 0.5f);
    values[kSwitchPort] = 0.2f;
    sendValues(values);
    ASSERT_EQ(waitForPanel(values), "");
    screen->movePointer(kHostX + kSwitchX, kHostY + kSwitchY);
    screen->pressButton(Button1);
    screen->releaseButton(Button1);
    ASSERT_TRUE(idleUntil([&] { return !writes.empty(); }));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].port, kSwitchPort);
    EXPECT_EQ(writes[0].protocol, 0u);  // a control value
    EXPECT_EQ(writes[0].size, sizeof(float));
    EXPECT_EQ(writes[0].value, 1.0f);  // the switch toggled from off
    values[kSwitchPort] = 1.0f;
    EXPECT_EQ(waitForPanel(values), "");
}

TEST_F(Lv2UiInX11, NeedsAParentWindow) {
    EXPECT_EQ(instantiate(false), nullptr);
    EXPECT_EQ(screen->childCount(hostWindow), 0);
}

}  // namespace
}  // namespace x11test
