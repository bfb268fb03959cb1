// The Linux plug-in library opens its editor in the host's X11 window. This
// file is linked into that library alone, through orrelune_platform_x11.
#include "gui/platform/x11/X11Platform.h"

namespace gui {

Platform& defaultPlatform() {
    static X11Platform platform(embeddedResources());
    return platform;
}

}  // namespace gui
