// The tests and the tools draw in memory from the pictures compiled into the
// program. This file is linked into each of them through
// orrelune_platform_raster.
#include "gui/platform/raster/RasterPlatform.h"

namespace gui {

Platform& defaultPlatform() {
    static RasterPlatform platform(embeddedResources());
    return platform;
}

}  // namespace gui
