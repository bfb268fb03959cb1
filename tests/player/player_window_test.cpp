// The player's window in a real X server: the panel pixel for pixel as the
// in-memory backend draws it, the strip's program buttons stepping through
// the bank, and the computer keyboard playing notes that reach the outputs.
// Synthetic pointer and key input goes through XTest, as a user's would.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "ChildProcess.h"
#include "PhraseClients.h"
#include "PlayerRun.h"
#include "tests/x11/ExpectedPanel.h"
#include "tests/x11/TestDisplay.h"
#include "tools/host/Host.h"
#include "tools/host/Plugin.h"
#include "tools/host/PluginLibrary.h"
#include "tools/render/PresetFile.h"

namespace playertest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kStripHeight = 24;
// Read with the line below: "<" starts 4 pixels in with its middle 11 further on, so it is 22
// wide; ">" follows after another 4-pixel gap, which puts its middle at 41.
constexpr int kNextButtonX = 4 + 22 + 4 + 11;  // the middle of ">"
constexpr int kPreviousButtonX = 4 + 11;       // the middle of "<"
// lightIsOn splits this into its red, green and blue bytes (0x3C, 0xE0, 0x5A) before comparing it
// with a pixel.
constexpr unsigned long kLightOn = 0x3CE05A;
// The recorder captures this many frames, and SetUp spreads a bend every 500 frames across them:
// frames 0 to 44000, which makes 89 bends.
constexpr uint32_t kRecordFrames = 44100;

// The twelve values of each program as the instrument starts.
std::vector<float> programValues(int program) {
    // The instance lives in the test process, apart from the running player, so the expected
    // picture comes from the instrument's own values for the program.
    std::string error;
    auto library = vsthost::PluginLibrary::open(ORRELUNE_PLUGIN_PATH, error);
    vsthost::Host host;
    auto plugin = vsthost::Plugin::create(*library, host, error);
    plugin->dispatch(effOpen);
    plugin->dispatch(effSetProgram, 0, program);
    std::vector<float> values;
    for (int i = 0; i < x11test::kParameterCount; ++i) values.push_back(plugin->getParameter(i));
    return values;
}

// Only direct children of the root window are searched. The search is tried up to 200 times, 50 ms
// apart (about ten seconds), and returns 0 if no child ever has the title.
Window findWindow(Display* display, const std::string& title) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                // XFetchName allocates the name, so it is freed on every pass and not only on a
                // match.
                if (XFetchName(display, children[i], &name) && name) {
                    if (title == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return 0;
}

class PlayerWindowX11 : public ::testing::Test {
protected:
    // The order matters: the recorder must exist before the player starts, because its sender port
    // is the player's --midi-in. The window is looked for only after the player reports its first
    // JACK period.
    void SetUp() override {
        std::string why;
        screen_ = x11test::TestDisplay::open(why);
        if (!screen_) GTEST_SKIP() << why;
        ORRELUNE_REQUIRE_JACK_SERVER(server_);
        // Pitch bends all through the recording, so that the MIDI light has
        // a steady stream to show.
        std::vector<TimedMidi> bends;
        // Each bend sends data bytes 0 and 64, which is the centre value, so the bends keep MIDI
        // flowing without changing the pitch.
        for (uint32_t frame = 0; frame < kRecordFrames; frame += 500) bends.push_back({frame, {0xE0, 0, 64}});
        recorder_.emplace(server_.name(), bends, kRecordFrames);
        ASSERT_TRUE(recorder_->opened());
        player_ = startPlayer(server_, config_, {"--midi-in", recorder_->senderPort()}, /*gui=*/true);
        ASSERT_TRUE(player_->waitForLine("first period at JACK frame", seconds(30))) << player_->errorText();
        window_ = findWindow(screen_->get(), "Orrelune Player");
        ASSERT_NE(window_, 0u) << "no window titled \"Orrelune Player\"\n" << player_->errorText();
        XWindowAttributes attributes{};
        XGetWindowAttributes(screen_->get(), window_, &attributes);
        // The window must be exactly the panel plus the strip below it; clickStrip and lightIsOn
        // compute their positions from this layout.
        ASSERT_EQ(attributes.width, x11test::kPanelWidth);
        ASSERT_EQ(attributes.height, x11test::kPanelHeight + kStripHeight);
    }

    void TearDown() override {
        // A test that has already stopped the player and reset player_ skips this; otherwise the
        // player is stopped with SIGINT and must exit with status 0.
        if (player_) {
            player_->signal(SIGINT);
            EXPECT_EQ(player_->wait(seconds(30)), 0) << player_->errorText();
        }
    }

    // Waits for the panel to show a program's picture; the difference if it never does.
    std::string panelShows(int program) {
        // The expected picture is computed once. The shown panel is polled up to 100 times, 50 ms
        // apart, because the window redraws on its own schedule; the last difference found is
        // returned.
        const std::vector<gui::Color> expected = x11test::expectedPanel(programValues(program));
        std::string difference;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::vector<gui::Color> shown = screen_->readPixels(window_, x11test::kPanelWidth, x11test::kPanelHeight);
            difference = x11test::pictureDifference(shown, expected, x11test::kPanelWidth);
            if (difference.empty()) return difference;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return difference;
    }

    void clickStrip(int x) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        // The strip point is given in window coordinates and converted to root coordinates for the
        // pointer move; y is the middle row of the strip.
        XTranslateCoordinates(screen_->get(), window_, DefaultRootWindow(screen_->get()), x,
                              x11test::kPanelHeight + kStripHeight / 2, &rootX, &rootY, &child);
        screen_->movePointer(rootX, rootY);
        screen_->pressButton(1);
        screen_->releaseButton(1);
    }

    void key(KeySym symbol, bool down) {
        Display* display = screen_->get();
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
        // The flush sends the faked event at once instead of leaving it in Xlib's buffer.
        XFlush(display);
    }

    bool lightIsOn() {
        const std::vector<gui::Color> strip =
            screen_->readPixels(window_, x11test::kPanelWidth, x11test::kPanelHeight + kStripHeight);
        // Row-major index into the pixels read: the strip's middle row, 10 pixels in from the
        // right edge.
        const gui::Color light = strip[static_cast<std::size_t>(
            (x11test::kPanelHeight + kStripHeight / 2) * x11test::kPanelWidth + x11test::kPanelWidth - 10)];
        return light == gui::rgb((kLightOn >> 16) & 0xFF, (kLightOn >> 8) & 0xFF, kLightOn & 0xFF);
    }

    int savedProgram() {
        // The player writes this state file when it exits, so the test must stop the player before
        // calling this; -1 means the preset could not be parsed.
        std::ifstream in(config_.stateFile(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto preset = render::parsePresetFile(bytes.data(), bytes.size(), error);
        return preset ? preset->currentProgram : -1;
    }

    // Members are destroyed in reverse order, so the player goes before the recorder and the JACK
    // server it uses.
    TestJackServer server_;
    ConfigFolder config_;
    std::unique_ptr<x11test::TestDisplay> screen_;
    std::optional<PhraseClients> recorder_;
    std::unique_ptr<ChildProcess> player_;
    Window window_ = 0;
};

TEST_F(PlayerWindowX11, ShowsThePanelAndStepsThroughThePrograms) {
    EXPECT_EQ(panelShows(0), "");
    clickStrip(kNextButtonX);
    EXPECT_EQ(panelShows(1), "");
    clickStrip(kPreviousButtonX);
    // From program 1, two steps back give 0 and then wrap round to the end of the bank, which the
    // panel must show as program 7.
    clickStrip(kPreviousButtonX);  // round the bank to the last program
    EXPECT_EQ(panelShows(7), "");
    player_->signal(SIGINT);
    ASSERT_EQ(player_->wait(seconds(30)), 0) << player_->errorText();
    // Resetting the handle keeps TearDown from signalling a player that has already exited.
    player_.reset();
    EXPECT_EQ(savedProgram(), 7);
}

TEST_F(PlayerWindowX11, TheComputerKeyboardPlaysWhileTheWindowHasTheFocus) {
    std::string error;
    // The recorder's capture comes from the player's outputs only after this connection is made.
    ASSERT_TRUE(recorder_->connectTo("orrelune-player", error)) << error;
    EXPECT_EQ(panelShows(0), "");
    EXPECT_FALSE(lightIsOn());
    // The focus is set and synced before the key goes down, so the key event reaches the player's
    // window.
    XSetInputFocus(screen_->get(), window_, RevertToParent, CurrentTime);
    XSync(screen_->get(), False);
    key(XK_a, true);
    bool played = false;
    // The recording runs on its own thread while this thread polls the light about every 5 ms, up
    // to 100 times. The key stays down until the recording has finished.
    std::thread recording([&] { played = recorder_->play(seconds(30)); });
    bool lit = false;
    for (int attempt = 0; attempt < 100 && !lit; ++attempt) {
        lit = lightIsOn();
        std::this_thread::sleep_for(milliseconds(5));
    }
    recording.join();
    key(XK_a, false);
    ASSERT_TRUE(played);
    EXPECT_TRUE(lit) << "the MIDI light never came on";
    float peak = 0.0f;
    // A peak above 0.01 on the left channel of the recording shows that the held key made sound.
    for (float sample : recorder_->left()) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f) << "the key played no note";
}

}  // namespace
}  // namespace playertest
