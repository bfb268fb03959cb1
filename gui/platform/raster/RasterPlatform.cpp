/*
 * Implements the in-memory platform as plain bookkeeping plus bitmap decoding from the resource
 * set. A RasterWindow owns its image and wraps it in a fresh RasterSurface for every paint or
 * redraw, handing that surface to its sink, so whatever the sink draws lands in the image a test
 * can read back. Module handles are kept in a list with no duplicates.
 */
#include "gui/platform/raster/RasterPlatform.h"

#include <algorithm>

#include "gui/platform/raster/BmpDecoder.h"
#include "gui/platform/raster/RasterSurface.h"

namespace gui {

RasterWindow::RasterWindow(void* parent, int width, int height, WindowEventSink& sink)
    : parent_(parent),
      image_(width, height),
      sink_(sink) {}

void RasterWindow::redrawChanges() {
    RasterSurface surface(image_);
    sink_.drawChanges(surface);
}

void RasterWindow::paint() {
    RasterSurface surface(image_);
    sink_.paint(surface);
}

void RasterPlatform::registerWindowClass(void* instance) {
    // A module already on the list is neither added again nor counted, so registering the same
    // handle twice leaves registrationCount at one.
    if (isClassRegistered(instance)) return;
    registeredInstances_.push_back(instance);
    // Unregistering never lowers this count, so it keeps counting registrations after a module is
    // removed.
    ++registrationCount_;
}

void RasterPlatform::unregisterWindowClass(void* instance) {
    // The erase-remove pair drops every entry equal to instance; an unknown handle changes
    // nothing.
    registeredInstances_.erase(std::remove(registeredInstances_.begin(), registeredInstances_.end(), instance),
                               registeredInstances_.end());
}

bool RasterPlatform::isClassRegistered(void* instance) const {
    return std::find(registeredInstances_.begin(), registeredInstances_.end(), instance) != registeredInstances_.end();
}

// Every resource number names the same picture whichever module asks: the
// resource set is the module's own.
std::unique_ptr<Bitmap> RasterPlatform::loadBitmap(void* instance, int resourceId) {
    (void)instance;
    const ResourceData* resource = resources_.find(resourceId);
    // An id missing from the set yields null rather than an empty bitmap.
    if (resource == nullptr) return nullptr;
    return decodeBmp(resource->bytes, resource->size);
}

std::unique_ptr<NativeWindow> RasterPlatform::createChildWindow(void* instance, void* parent, int width, int height,
                                                                WindowEventSink& sink) {
    (void)instance;
    // The test switch refuses creation even when a valid parent is given.
    if (parent == nullptr || windowCreationFails_) return nullptr;
    return std::make_unique<RasterWindow>(parent, width, height, sink);
}

}  // namespace gui
