// What the X server shows of a rectangle, written to a PNG file: the
// screenshots of the panel in docs/ come from here.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace x11test {

// The rectangle at (x, y) of `drawable`, `width` by `height`, read in the
// pixel layout of `visual`. False when the server gives no image, or (saying
// why on standard error) when the file cannot be written.
bool writeScreenshot(Display* display, Drawable drawable, int x, int y, int width, int height, const Visual* visual,
                     const std::string& path);

}  // namespace x11test
