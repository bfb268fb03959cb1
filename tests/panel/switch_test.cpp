// The switch: a click toggles between 0 and 1 and reports each change; any
// value the host gives is kept and picks the frame.
#include "gui/GuiSwitch.h"
#include "tests/panel/PanelFixture.h"

namespace {

// Parameter 0 belongs to the first of the panel's two switches, which starts at 0.
constexpr int kAModeParam = 0;

class SwitchTest : public PanelFixture {
protected:
    GuiControl& aMode() { return control(kAModeParam); }
    // Both press and release land on the switch's centre, so the whole click stays inside it.
    void click() {
        press(centreX(aMode()), centreY(aMode()));
        release(centreX(aMode()), centreY(aMode()));
    }
};

TEST_F(SwitchTest, ClicksToggleAndReportEachChange) {
    EXPECT_EQ(aMode().getValue(), 0.0f);
    click();
    EXPECT_EQ(aMode().getValue(), 1.0f);
    click();
    EXPECT_EQ(aMode().getValue(), 0.0f);
    // Each click writes the parameter first and then reports it to the host with the same value.
    EXPECT_EQ(callLog(), (std::vector<LoggedCall>{{LoggedCall::SetParameter, kAModeParam, 1.0f},
                                                  {LoggedCall::Automate, kAModeParam, 1.0f},
                                                  {LoggedCall::SetParameter, kAModeParam, 0.0f},
                                                  {LoggedCall::Automate, kAModeParam, 0.0f}}));
}

// Syncing reports nothing, so the log's last entry comes from the click; 0.7 is above half, so the
// click gives 0.
TEST_F(SwitchTest, AnyHostValueIsKeptAndAClickFromAboveHalfGoesToZero) {
    editor->syncControl(kAModeParam, 0.7f);
    EXPECT_EQ(aMode().getValue(), 0.7f);
    click();
    EXPECT_EQ(aMode().getValue(), 0.0f);
    EXPECT_EQ(callLog().back(), (LoggedCall{LoggedCall::Automate, kAModeParam, 0.0f}));
}

// At exactly 0.5 a click keeps the value, and with no change nothing is written or reported.
TEST_F(SwitchTest, ExactlyHalfwayAClickChangesNothing) {
    aMode().setValue(0.5f, false);
    click();
    EXPECT_EQ(aMode().getValue(), 0.5f);
    EXPECT_TRUE(callLog().empty());
}

// The picture depends only on the value, so every mouse event just draws it again.
TEST_F(SwitchTest, MouseEventsMarkItForDrawing) {
    using Event = void (GuiControl::*)(int, int);
    // The handlers are called directly, each with the flag cleared first, so each one's own
    // marking is checked.
    for (Event event :
         {&GuiControl::onMouseDown, &GuiControl::onMouseEnter, &GuiControl::onMouseLeave, &GuiControl::onMouseUp}) {
        aMode().dirty = false;
        (aMode().*event)(30, 45);
        EXPECT_TRUE(aMode().dirty);
    }
    EXPECT_TRUE(callLog().empty());
}

TEST_F(SwitchTest, WheelChangesNothing) {
    // A wheel step of 1 over the switch's centre.
    editor->handleEvent({gui::WindowEventKind::Wheel, centreX(aMode()), centreY(aMode()), 1});
    EXPECT_EQ(aMode().getValue(), 0.0f);
    EXPECT_TRUE(callLog().empty());
}

}  // namespace
