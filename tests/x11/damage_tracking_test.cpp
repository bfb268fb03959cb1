// Only the part of the face that was drawn on is sent to the X server.
#include <gtest/gtest.h>

#include <tuple>

#include "gui/platform/x11/DamageTrackingSurface.h"

namespace {

// Packs a rectangle as (left, top, right, bottom) so that EXPECT_EQ compares all four edges at
// once and prints them when they differ.
std::tuple<int, int, int, int> asTuple(const gui::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

class DamageTracking : public ::testing::Test {
protected:
    // The panel's size; a knob's 26-by-26 frame for the copies.
    gui::RasterImage face{785, 82};
    gui::RasterImage knob{26, 26};
    // The surface draws into `face`, so the tests read drawn pixels back from `face`; `face` is
    // declared first because members are initialised in declaration order.
    gui::DamageTrackingSurface surface{face};
};

TEST_F(DamageTracking, CopiesAndFillsAddUp) {
    surface.copyBitmap(knob, 0, 0, 26, 26, 551, 34, gui::RasterOp::Or);
    // Right and bottom are exclusive: 551 + 26 = 577 and 34 + 26 = 60.
    EXPECT_EQ(asTuple(surface.damage()), std::tuple(551, 34, 577, 60));
    surface.fillRect({24, 39, 49, 56}, gui::rgb(1, 2, 3));
    // The fill's edges merge into the earlier damage: left drops to 24, while top 34, right 577
    // and bottom 60 are kept because the fill lies within them.
    EXPECT_EQ(asTuple(surface.damage()), std::tuple(24, 34, 577, 60));
}

TEST_F(DamageTracking, DrawsLikeTheRasterSurface) {
    surface.fillRect({10, 10, 12, 12}, gui::rgb(200, 100, 50));
    EXPECT_EQ(face.pixel(11, 11), gui::rgb(200, 100, 50));
    // Pixel (12, 12) stays 0, so the fill's right and bottom edges are exclusive.
    EXPECT_EQ(face.pixel(12, 12), 0u);
}

TEST_F(DamageTracking, OnlyThePartInsideTheFaceCounts) {
    surface.copyBitmap(knob, 0, 0, 26, 26, 770, -10, gui::RasterOp::Copy);
    // The copy spans x 770 to 796 and y -10 to 16; it is cut to the face's width 785 and to row 0.
    EXPECT_EQ(asTuple(surface.damage()), std::tuple(770, 0, 785, 16));
}

TEST_F(DamageTracking, NothingDrawnInsideTheFaceIsNoDamage) {
    EXPECT_FALSE(surface.damaged());
    surface.copyBitmap(knob, 0, 0, 26, 26, 800, 0, gui::RasterOp::Copy);
    // The copy starts past the face's right edge, and this fill ends at 0, which is exclusive, so
    // neither touches a pixel.
    surface.fillRect({-30, -30, 0, 0}, gui::rgb(1, 1, 1));
    EXPECT_FALSE(surface.damaged());
}

}  // namespace
