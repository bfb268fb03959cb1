// The panel as a CLAP host shows it on Linux: created, given the host's X11
// window, driven by the host's timer, and destroyed, many times over; the
// same pixels as the VST 2.4 editor; a knob dragged with the real pointer
// reaches the host as values between a gesture begin and end.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/clap/ClapFixture.h"
#include "tests/x11/ExpectedPanel.h"
// Xlib last: its macros would rename words in the headers above.
#include "tests/x11/TestDisplay.h"

namespace claptest {
namespace {

constexpr int kHostX = 100;
constexpr int kHostY = 100;
// The middle of the "Volume" knob (left 551, top 34, 26 by 26).
constexpr int kVolumeX = 564;
constexpr int kVolumeY = 47;
constexpr clap_id kVolume = 10;

class ClapGuiX11 : public ClapFixture {
protected:
    void SetUp() override {
        std::string why;
        screen = x11test::TestDisplay::open(why);
        if (!screen) GTEST_SKIP() << why;
        ClapFixture::SetUp();
        gui = instance->extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_TRUE(gui);
        hostWindow = screen->createHostWindow(kHostX, kHostY, x11test::kPanelWidth, x11test::kPanelHeight);
    }
    void TearDown() override {
        if (gui) gui->destroy(&instance->plugin());
    }

    bool show() {
        const clap_plugin* plugin = &instance->plugin();
        uint32_t width = 0, height = 0;
        clap_window window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = hostWindow;
        return gui->create(plugin, CLAP_WINDOW_API_X11, false) && gui->get_size(plugin, &width, &height) &&
               width == 785 && height == 82 && gui->set_parent(plugin, &window) && gui->show(plugin);
    }

    std::vector<float> values() {
        std::vector<float> result;
        for (clap_id i = 0; i < 12; ++i) result.push_back(static_cast<float>(instance->parameter(i).value()));
        return result;
    }

    // Ticks the host's timers until `done`; false if it never holds within a
    // time no healthy run comes near.
    template <typename Done>
    bool tickUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            instance->fireTimers(host);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::string waitForPanel() {
        std::string difference;
        tickUntil([&] {
            difference =
                x11test::pictureDifference(screen->readPixels(hostWindow, x11test::kPanelWidth, x11test::kPanelHeight),
                                           x11test::expectedPanel(values()), x11test::kPanelWidth);
            return difference.empty();
        });
        return difference;
    }

    std::unique_ptr<x11test::TestDisplay> screen;
    const clap_plugin_gui* gui = nullptr;
    Window hostWindow = 0;
};

TEST_F(ClapGuiX11, FiftyCreateParentDestroyCycles) {
    const clap_plugin* plugin = &instance->plugin();
    EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_X11, true));
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(show()) << round;
        EXPECT_FALSE(gui->can_resize(plugin));
        EXPECT_FALSE(gui->set_size(plugin, 800, 100));
        // The panel is drawn on the host's timer, not on a call of its own.
        ASSERT_EQ(host.timers().size(), 1u);
        EXPECT_GE(host.timers().begin()->second, 10u);
        if (round % 10 == 0) {
            ASSERT_EQ(waitForPanel(), "") << round;
        }
        gui->destroy(plugin);
        EXPECT_EQ(screen->childCount(hostWindow), 0) << round;
        EXPECT_TRUE(host.timers().empty()) << round;
    }
    EXPECT_EQ(host.timersRegistered(), 50);
}

// A Linux host without timers could never let the panel hear its pointer.
TEST_F(ClapGuiX11, NoGuiForAHostWithoutTimers) {
    claphost::ClapHost timerless({.offerParams = true, .offerTimers = false});
    auto other = createInstance(*library, timerless);
    ASSERT_TRUE(other);
    const auto* otherGui = other->extension<clap_plugin_gui>(CLAP_EXT_GUI);
    EXPECT_FALSE(otherGui->create(&other->plugin(), CLAP_WINDOW_API_X11, false));
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = hostWindow;
    EXPECT_FALSE(otherGui->set_parent(&other->plugin(), &window));
    EXPECT_EQ(screen->childCount(hostWindow), 0);
}

TEST_F(ClapGuiX11, PanelFollowsHostChangesAndProgramChoice) {
    ASSERT_TRUE(show());
    claphost::InputEvents changes;
    changes.addParameter(0, 0, 1.0);
    changes.addParameter(0, kVolume, 0.25);
    instance->flush(&changes, nullptr);
    EXPECT_EQ(waitForPanel(), "");
    changes.clear();
    changes.addParameter(0, kProgramParameter, 4.0);
    instance->flush(&changes, nullptr);
    instance->plugin().on_main_thread(&instance->plugin());
    EXPECT_EQ(waitForPanel(), "");
}

TEST_F(ClapGuiX11, KnobDragReachesTheHostAsOneGesture) {
    ASSERT_TRUE(show());
    ASSERT_EQ(waitForPanel(), "");
    const auto pointAt = [&](int x, int y) { screen->movePointer(kHostX + x, kHostY + y); };
    pointAt(kVolumeX, kVolumeY);
    screen->pressButton(Button1);
    for (int step = 1; step <= 5; ++step) {
        pointAt(kVolumeX, kVolumeY - step);
        ASSERT_TRUE(tickUntil([&] { return host.flushRequests() >= step; })) << step;
    }
    screen->releaseButton(Button1);
    const double dragged = instance->parameter(kVolume).value();
    // A flush without an output list loses nothing: the edits wait for one.
    instance->flush(nullptr, nullptr);
    // Nothing is processing: the host flushes to hear of it, until the gesture is over.
    std::vector<claphost::EventSlot> heard;
    ASSERT_TRUE(tickUntil([&] {
        claphost::OutputEvents out;
        instance->flush(nullptr, &out);
        heard.insert(heard.end(), out.events().begin(), out.events().end());
        return !heard.empty() && heard.back().header.type == CLAP_EVENT_PARAM_GESTURE_END;
    }));
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard.front().header.type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(heard[i].header.type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ(heard[i].param.param_id, kVolume);
    }
    EXPECT_EQ(heard[5].param.value, dragged);
    EXPECT_EQ(heard.back().gesture.param_id, kVolume);
}

}  // namespace
}  // namespace claptest
