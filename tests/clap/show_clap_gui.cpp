// A small CLAP host window for the panel: loads Orrelune.clap, creates its
// GUI, parents it in a top-level window of its own and drives it with the
// host timer the plug-in registers, until the window is closed. With
// --screenshot it writes what the screen shows of the window to a PNG file
// once the panel is up, and exits.
//   orrelune-clap-show <Orrelune.clap> [--program N] [--screenshot file.png]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/x11/Screenshot.h"
#include "tools/clap-host/ClapInstance.h"

namespace {

constexpr const char* kPluginId = "com.quorvel.orrelune";

// The window as the screen shows it, children included.
bool writeScreenshot(Display* display, Window window, const std::string& path) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    return x11test::writeScreenshot(display, window, 0, 0, attributes.width, attributes.height, attributes.visual,
                                    path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, screenshot;
    int program = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--program" && i + 1 < argc) {
            program = std::atoi(argv[++i]);
        } else if (argument == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (path.empty() && !argument.empty() && argument[0] != '-') {
            path = argument;
        } else {
            std::fprintf(stderr, "usage: %s <Orrelune.clap> [--program N] [--screenshot file.png]\n", argv[0]);
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s <Orrelune.clap> [--program N] [--screenshot file.png]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot connect to an X display (is DISPLAY set?)\n");
        return 1;
    }
    std::string error;
    auto library = claphost::ClapLibrary::open(path, error);
    claphost::ClapHost host;
    auto instance = library ? claphost::ClapInstance::create(*library, host, kPluginId, error) : nullptr;
    const auto* gui = instance ? instance->extension<clap_plugin_gui>(CLAP_EXT_GUI) : nullptr;
    if (!gui) {
        std::fprintf(stderr, "%s\n", error.empty() ? "the plug-in has no GUI" : error.c_str());
        return 1;
    }
    const clap_plugin* plugin = &instance->plugin();
    claphost::InputEvents choice;
    choice.addParameter(0, 12, program);
    instance->flush(&choice, nullptr);
    plugin->on_main_thread(plugin);

    uint32_t width = 0, height = 0;
    if (!gui->create(plugin, CLAP_WINDOW_API_X11, false) || !gui->get_size(plugin, &width, &height)) {
        std::fprintf(stderr, "%s: the GUI could not be created\n", path.c_str());
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                                              BlackPixel(display, DefaultScreen(display)));
    XStoreName(display, window, (std::string(library->descriptor(0)->name) + " (CLAP)").c_str());
    Atom closeRequest = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &closeRequest, 1);
    XMapWindow(display, window);
    XSync(display, False);
    clap_window parent{};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window;
    if (!gui->set_parent(plugin, &parent) || !gui->show(plugin)) {
        std::fprintf(stderr, "%s: the GUI could not open in the window\n", path.c_str());
        return 1;
    }
    int status = 0;
    bool running = true;
    // The timer's period, roughly: a host's event loop is no more precise.
    const uint32_t period = host.timers().empty() ? 33 : host.timers().begin()->second;
    for (int tick = 0; running; ++tick) {
        instance->fireTimers(host);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == closeRequest) {
                running = false;
            }
        }
        if (!screenshot.empty() && tick == 15) {
            running = false;
            if (!writeScreenshot(display, window, screenshot)) status = 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(period));
    }
    gui->destroy(plugin);
    instance.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return status;
}
