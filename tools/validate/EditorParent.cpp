/*
 * Supplies the parent an editor opens into. It is a mapped X11 window when DISPLAY is set, libX11
 * loads at run time and the display opens; otherwise it is a zeroed block of memory. The Xlib
 * functions are looked up with dlopen and dlsym into one table, which the X11 parent keeps a copy
 * of. Mouse input is sent as pointer events straight to the first child of the parent window, and
 * flush syncs so they reach the server.
 */
#include "tools/validate/EditorParent.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace validate {

namespace {

// The few Xlib entry points used, declared here so that no X11 headers are
// needed to build the validator.
using XDisplay = void;
using XWindow = unsigned long;

// Field order and types follow Xlib's XButtonEvent, since XSendEvent reads the record by that
// layout.
struct XButtonEventRecord {
    int type;
    unsigned long serial;
    int sendEvent;
    XDisplay* display;
    XWindow window;
    XWindow root;
    XWindow subwindow;
    unsigned long time;
    int x, y;
    int xRoot, yRoot;
    unsigned int state;
    unsigned int button;
    int sameScreen;
};

// The pad gives the union the size of Xlib's XEvent, so the library never reads past the record.
union XEventRecord {
    int type;
    XButtonEventRecord button;
    long pad[24];
};

// Event types and masks, with the values Xlib's headers give them.
constexpr int kButtonPress = 4;
constexpr int kButtonRelease = 5;
constexpr int kMotionNotify = 6;
constexpr long kButtonPressMask = 1L << 2;
constexpr long kButtonReleaseMask = 1L << 3;
constexpr long kPointerMotionMask = 1L << 6;
constexpr unsigned int kButton1Mask = 1u << 8;

struct Xlib {
    void* library = nullptr;
    XDisplay* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(XDisplay*) = nullptr;
    int (*defaultScreen)(XDisplay*) = nullptr;
    XWindow (*rootWindow)(XDisplay*, int) = nullptr;
    XWindow (*createSimpleWindow)(XDisplay*, XWindow, int, int, unsigned, unsigned, unsigned, unsigned long,
                                  unsigned long) = nullptr;
    int (*mapWindow)(XDisplay*, XWindow) = nullptr;
    int (*destroyWindow)(XDisplay*, XWindow) = nullptr;
    int (*sync)(XDisplay*, int) = nullptr;
    int (*queryTree)(XDisplay*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*) = nullptr;
    int (*sendEvent)(XDisplay*, XWindow, int, long, XEventRecord*) = nullptr;
    int (*freeMemory)(void*) = nullptr;

    // True only when libX11 opens and each of the eleven symbols resolves; the && chain stops at
    // the first that is missing.
    bool load() {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        return find(openDisplay, "XOpenDisplay") && find(closeDisplay, "XCloseDisplay") &&
               find(defaultScreen, "XDefaultScreen") && find(rootWindow, "XRootWindow") &&
               find(createSimpleWindow, "XCreateSimpleWindow") && find(mapWindow, "XMapWindow") &&
               find(destroyWindow, "XDestroyWindow") && find(sync, "XSync") && find(queryTree, "XQueryTree") &&
               find(sendEvent, "XSendEvent") && find(freeMemory, "XFree");
    }

    template <typename Function>
    bool find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }
};

class MemoryParent : public EditorParent {
public:
    void* handle() override { return memory_; }
    bool isWindow() const override { return false; }

private:
    // Zeroed, aligned memory passed as the parent handle. isWindow is false, so openEditor treats
    // a refused open as a skip rather than a failure.
    alignas(16) unsigned char memory_[4096] = {};
};

class X11Parent : public EditorParent {
public:
    X11Parent(Xlib xlib, XDisplay* display, XWindow window)
        : xlib_(xlib),
          display_(display),
          window_(window) {}
    // The sync makes the destroy reach the server before the display connection closes.
    ~X11Parent() override {
        xlib_.destroyWindow(display_, window_);
        xlib_.sync(display_, 0);
        xlib_.closeDisplay(display_);
    }

    // The X window id travels as the pointer value itself, not as an address.
    void* handle() override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }
    bool isWindow() const override { return true; }
    void flush() override { xlib_.sync(display_, 0); }

    // Moves to (x, y), presses button 1, drags 7 right and 5 up with the button held, then
    // releases. From (100, 50), the drag ends at (107, 45). Returns false when the parent has no
    // child window.
    bool sendMouse(int x, int y) override {
        const XWindow child = firstChild();
        if (child == 0) return false;
        send(child, kMotionNotify, kPointerMotionMask, x, y, 0, 0);
        send(child, kButtonPress, kButtonPressMask, x, y, 0, 1);
        send(child, kMotionNotify, kPointerMotionMask, x + 7, y - 5, kButton1Mask, 0);
        send(child, kButtonRelease, kButtonReleaseMask, x + 7, y - 5, kButton1Mask, 1);
        flush();
        return true;
    }

private:
    XWindow firstChild() {
        XWindow root = 0;
        XWindow parent = 0;
        XWindow* children = nullptr;
        unsigned count = 0;
        // A failed query, or a parent with no children, gives 0, which sendMouse reads as no
        // editor window.
        if (!xlib_.queryTree(display_, window_, &root, &parent, &children, &count)) return 0;
        const XWindow child = count > 0 ? children[0] : 0;
        // XQueryTree allocates the child list, so it is freed once the first entry is copied out.
        if (children) xlib_.freeMemory(children);
        return child;
    }

    void send(XWindow target, int type, long mask, int x, int y, unsigned state, unsigned button) {
        XEventRecord event;
        // Fields not set below, such as serial, time and root, stay zero.
        std::memset(&event, 0, sizeof event);
        event.button.type = type;
        event.button.display = display_;
        event.button.window = target;
        event.button.x = x;
        event.button.y = y;
        event.button.state = state;
        event.button.button = button;
        event.button.sameScreen = 1;
        // Propagate is off, so the event goes only to clients that selected `mask` on `target`.
        xlib_.sendEvent(display_, target, 0, mask, &event);
    }

    Xlib xlib_;
    XDisplay* display_;
    XWindow window_;
};

}  // namespace

std::string EditorParent::whyNoWindow() {
    // Retraces create's conditions in the same order, to name the first one that fails.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display (DISPLAY is not set)";
    Xlib xlib;
    if (!xlib.load()) return "libX11 could not be loaded";
    // Loading succeeded, so the only cause left is the display refusing to open.
    return "the X display " + std::string(display) + " could not be opened";
}

std::unique_ptr<EditorParent> EditorParent::create(int width, int height) {
    const char* name = std::getenv("DISPLAY");
    Xlib xlib;
    if (name && *name && xlib.load()) {
        if (XDisplay* display = xlib.openDisplay(nullptr)) {
            const XWindow window =
                xlib.createSimpleWindow(display, xlib.rootWindow(display, xlib.defaultScreen(display)), 0, 0,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
            // Mapped and synced before returning, so the window exists on the server when the
            // editor is asked to open in it.
            xlib.mapWindow(display, window);
            xlib.sync(display, 0);
            return std::make_unique<X11Parent>(xlib, display, window);
        }
    }
    // Any failure along the way, including a missing DISPLAY, ends in the memory parent.
    return std::make_unique<MemoryParent>();
}

}  // namespace validate
