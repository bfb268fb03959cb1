/*
 * Forwards each drawing call to a RasterSurface on the same face, then widens one damage rectangle
 * to cover the area that call could have touched. The union only grows until the surface is
 * discarded, which is why a fresh surface is made for each draw.
 */
#include "gui/platform/x11/DamageTrackingSurface.h"

#include <algorithm>

namespace gui {

void DamageTrackingSurface::copyBitmap(const Bitmap& bitmap, int sourceX, int sourceY, int width, int height, int destX,
                                       int destY, RasterOp op) {
    drawing_.copyBitmap(bitmap, sourceX, sourceY, width, height, destX, destY, op);
    // The whole destination rectangle is counted even where the source bitmap is smaller.
    addDamage({destX, destY, destX + width, destY + height});
}

void DamageTrackingSurface::fillRect(const Rect& rect, Color color) {
    drawing_.fillRect(rect, color);
    addDamage(rect);
}

// Only the part inside the face can have changed.
void DamageTrackingSurface::addDamage(const Rect& area) {
    // For example, area {-5, 10, 20, 30} on a 16 by 16 face clips to {0, 10, 16, 16}.
    const Rect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, face_.width()),
                       std::min(area.bottom, face_.height())};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    // The first area replaces the empty {0,0,0,0} instead of merging, since merging would stretch
    // the damage to the origin.
    if (!damaged()) {
        damage_ = clipped;
        return;
    }
    damage_ = {std::min(damage_.left, clipped.left), std::min(damage_.top, clipped.top),
               std::max(damage_.right, clipped.right), std::max(damage_.bottom, clipped.bottom)};
}

}  // namespace gui
