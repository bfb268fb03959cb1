/*
 * Holds an RGB picture of a fixed width and height in one pixel vector, and blends colours channel
 * by channel. Writes through set drop any pixel outside the canvas, so paste clips a source that
 * runs past the edges.
 */
#include "tools/artwork/Canvas.h"

#include <cmath>

namespace artwork {

namespace {
std::uint8_t mixChannel(std::uint8_t a, std::uint8_t b, double amount) {
    // This is a linear blend rounded to the nearest level: amount 0 gives a and 1 gives b; 0 and
    // 255 at 0.5 give lround(127.5) = 128.
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<double>(b) - a) * amount));
}
}  // namespace

Rgb mix(Rgb a, Rgb b, double amount) {
    return {mixChannel(a.red, b.red, amount), mixChannel(a.green, b.green, amount), mixChannel(a.blue, b.blue, amount)};
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::set(int x, int y, Rgb color) {
    if (contains(x, y)) pixels_[index(x, y)] = color;
}

void Canvas::paste(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row) {
        for (int column = 0; column < source.width(); ++column) set(x + column, y + row, source.at(column, row));
    }
}

// Copies sourceHeight rows starting at sourceY into a new canvas of full width, for example one
// frame of a strip.
Canvas Canvas::rows(int sourceY, int sourceHeight) const {
    Canvas part(width_, sourceHeight);
    for (int row = 0; row < sourceHeight; ++row) {
        for (int x = 0; x < width_; ++x) part.set(x, row, at(x, sourceY + row));
    }
    return part;
}

}  // namespace artwork
