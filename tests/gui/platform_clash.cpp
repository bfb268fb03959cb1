// A program that names two editor platforms. It must not link: each platform
// library defines gui::defaultPlatform(), and a program given both would
// otherwise draw with whichever definition the linker happened to meet first.
#include "gui/platform/platform.h"

int main() { return &gui::defaultPlatform() != nullptr ? 0 : 1; }
