// The Windows plug-in library opens its editor as a child of the host's
// window, with the bitmaps from the library's resources. This file is linked
// into that library alone, through orrelune_platform_win32.
#include "gui/platform/win32/Win32Platform.h"

namespace gui {

Platform& defaultPlatform() {
    static Win32Platform platform;
    return platform;
}

}  // namespace gui
