/*
 * Reads a rectangle back from the X server and turns each pixel into 8-bit red, green and blue
 * using the visual's channel masks. The resulting canvas is written as a PNG. The XImage is freed
 * before the file is written.
 */
#include "tests/x11/Screenshot.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>

#include "tools/artwork/BmpWriter.h"
#include "tools/artwork/Canvas.h"
#include "tools/artwork/PngWriter.h"

namespace x11test {

namespace {

// One colour channel of a server pixel, scaled to 0..255.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Shifts the mask down to its lowest set bit, then scales the channel by 255/mask. With mask
    // 0xF800: shift 11, mask 31, so 31 gives 255 and 16 gives 131. A zero mask divides by 1 and
    // gives 0.
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
}

}  // namespace

bool writeScreenshot(Display* display, Drawable drawable, int x, int y, int width, int height, const Visual* visual,
                     const std::string& path) {
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // When the server returns no image, no file is written.
    if (image == nullptr) return false;
    artwork::Canvas canvas(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            canvas.set(column, row,
                       {channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                        channel(pixel, visual->blue_mask)});
        }
    }
    // The image is freed before writing, so the error return below leaks nothing.
    XDestroyImage(image);
    std::string error;
    if (!artwork::writeFile(path, artwork::encodePng(canvas), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace x11test
