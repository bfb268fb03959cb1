/*
 * Shows the plug-in's editor above a strip of player controls and turns keys and clicks into notes
 * and program changes. open connects to the display and asks the plug-in for its editor's size.
 * createWindows then builds an outer window as tall as the panel plus the strip, with a child
 * window the editor opens into. Each idle turn gives the editor its idle call and handles waiting
 * events: keys go through ComputerKeyboard to wiring_.play, and strip clicks step the program. The
 * strip is redrawn only when stripChanged sees it differ from what was last drawn.
 */
#include "tools/player/PlayerWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace player {

namespace {

// The strip's geometry, left to right.
constexpr int kButtonWidth = 22;
constexpr int kButtonGap = 4;
constexpr int kMargin = 4;
constexpr int kPreviousX = kMargin;
// Worked: the < button covers x 4 to 25, the > button 30 to 51, and the program text starts at 62.
constexpr int kNextX = kPreviousX + kButtonWidth + kButtonGap;
constexpr int kProgramX = kNextX + kButtonWidth + 10;
constexpr int kKeyboardX = 300;
constexpr int kLightSize = 12;
constexpr int kLightTurns = 8;  // at the loop's 60 turns a second, a blink of about 0.13 s

constexpr unsigned long kStripColour = 0x2B2B2B;
constexpr unsigned long kButtonColour = 0x4A4A4A;
constexpr unsigned long kTextColour = 0xE8E8E8;
constexpr unsigned long kLightOnColour = 0x3CE05A;
constexpr unsigned long kLightOffColour = 0x1E3A24;

}  // namespace

std::unique_ptr<PlayerWindow> PlayerWindow::open(vsthost::Plugin& plugin, Wiring wiring, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display \"" + std::string(XDisplayName(nullptr)) +
                "\" for the window; set DISPLAY, or play without a window with --no-gui";
        return nullptr;
    }
    // The window exists before the rect check so that, on failure, its destructor closes the
    // display; editorOpen_, gc_ and window_ are still unset, so nothing else is torn down.
    std::unique_ptr<PlayerWindow> window(new PlayerWindow(display, plugin, std::move(wiring)));
    ERect* rect = nullptr;
    // The plug-in answers with a pointer to its own ERect; a zero return or a null pointer means
    // it has no editor.
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect) {
        error = "the plug-in has no editor to show; play without a window with --no-gui";
        return nullptr;
    }
    // A rect with left 0, right 640, top 0 and bottom 400 gives a 640 by 400 panel in a 640 by 424
    // window.
    if (!window->createWindows(rect->right - rect->left, rect->bottom - rect->top, error)) return nullptr;
    return window;
}

PlayerWindow::PlayerWindow(Display* display, vsthost::Plugin& plugin, Wiring wiring)
    : display_(display),
      plugin_(plugin),
      wiring_(std::move(wiring)) {}

PlayerWindow::~PlayerWindow() {
    // The editor is closed first, while its parent window still exists.
    if (editorOpen_) plugin_.dispatch(effEditClose);
    if (gc_) XFreeGC(display_, gc_);
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool PlayerWindow::createWindows(int panelWidth, int panelHeight, std::string& error) {
    width_ = panelWidth;
    stripTop_ = panelHeight;
    const int height = panelHeight + kStripHeight;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height), 0,
                                  0, kStripColour);
    XStoreName(display_, window_, kTitle);
    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("orrelune-player");
    classHint->res_class = const_cast<char*>("Orrelune");
    XSetClassHint(display_, window_, classHint);
    XFree(classHint);
    // The panel has one size, so the window has one too.
    XSizeHints* sizeHints = XAllocSizeHints();
    sizeHints->flags = PMinSize | PMaxSize;
    sizeHints->min_width = sizeHints->max_width = width_;
    sizeHints->min_height = sizeHints->max_height = height;
    XSetWMNormalHints(display_, window_, sizeHints);
    XFree(sizeHints);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint;
    wmHints->input = True;  // the computer keyboard needs the focus
    XSetWMHints(display_, window_, wmHints);
    XFree(wmHints);
    // With WM_DELETE_WINDOW registered, the close button arrives as a ClientMessage and idle
    // returns false, rather than the window manager cutting the connection.
    closeRequest_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &closeRequest_, 1);
    XSelectInput(display_, window_, ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | FocusChangeMask);
    // Held keys would otherwise arrive as release-press pairs and restrike notes.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    gc_ = XCreateGC(display_, window_, 0, nullptr);

    panel_ = XCreateSimpleWindow(display_, window_, 0, 0, static_cast<unsigned>(panelWidth),
                                 static_cast<unsigned>(panelHeight), 0, 0, 0);
    XMapWindow(display_, panel_);
    XMapWindow(display_, window_);
    // The panel must exist on the server before its id is handed to the editor.
    XSync(display_, False);
    // The editor takes its parent as a pointer, so the X window id is cast through uintptr_t.
    const auto parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(panel_));
    editorOpen_ = plugin_.dispatch(effEditOpen, 0, 0, parent) != 0;
    if (!editorOpen_) {
        error = "the plug-in's editor did not open in the player's window";
        return false;
    }
    return true;
}

bool PlayerWindow::idle() {
    plugin_.dispatch(effEditIdle);
    // Drains only what is already pending, so one turn never blocks waiting for input.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
    }
    // stripChanged also counts the light down, so it must run once per turn for a blink to last
    // kLightTurns turns.
    if (stripChanged()) drawStrip();
    XFlush(display_);
    return !closed_;
}

void PlayerWindow::handle(XEvent& event) {
    switch (event.type) {
        case Expose:
            // A count of 0 marks the last of a run of exposures, so the strip is drawn once per
            // run; the panel's exposures are left to the editor.
            if (event.xexpose.window == window_ && event.xexpose.count == 0) drawStrip();
            break;
        case KeyPress:
            handleKey(event.xkey, true);
            break;
        case KeyRelease:
            handleKey(event.xkey, false);
            break;
        case ButtonPress:
            if (event.xbutton.window == window_ && event.xbutton.button == Button1) {
                handleClick(event.xbutton.x, event.xbutton.y);
            }
            break;
        case FocusOut:
            // Releases would go to another window now: end what is held.
            keyboard_.releaseAll([this](const KeyboardMessage& message) { wiring_.play(message); });
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == closeRequest_) closed_ = true;
            break;
        default:
            break;
    }
}

void PlayerWindow::handleKey(XKeyEvent& event, bool pressed) {
    // Index 0 gives the key's unshifted symbol, so Shift or Caps Lock does not change which note a
    // key plays.
    const KeySym symbol = XLookupKeysym(&event, 0);
    // Only the Latin keys of the layout, by their unshifted symbol.
    if (symbol < 0x20 || symbol > 0x7E) return;
    // In this range a keysym equals its ASCII code, so the cast gives the character: XK_a becomes
    // 'a'.
    const char key = static_cast<char>(symbol);
    const std::optional<KeyboardMessage> message = pressed ? keyboard_.press(key) : keyboard_.release(key);
    if (message) wiring_.play(*message);
}

void PlayerWindow::handleClick(int x, int y) {
    // Clicks on the panel belong to the editor; in the strip only x picks the button, so any
    // height within the strip counts.
    if (y < stripTop_) return;
    if (x >= kPreviousX && x < kPreviousX + kButtonWidth) stepProgram(-1);
    if (x >= kNextX && x < kNextX + kButtonWidth) stepProgram(+1);
}

void PlayerWindow::stepProgram(int step) {
    // Round the bank, as a keyboard's program buttons do.
    const VstInt32 count = plugin_.effect()->numPrograms;
    if (count <= 0) return;
    const auto current = static_cast<VstInt32>(plugin_.dispatch(effGetProgram));
    // C++ % keeps the sign of a negative value, hence the added count: with 8 programs, stepping
    // back from 0 gives (-1 % 8 + 8) % 8 = 7.
    plugin_.dispatch(effSetProgram, 0, ((current + step) % count + count) % count);
}

bool PlayerWindow::stripChanged() {
    // Any change in the total, not its size, relights the light and restarts the full countdown.
    const uint64_t count = wiring_.midiCount();
    if (count != lastMidiCount_) {
        lastMidiCount_ = count;
        lightTurns_ = kLightTurns;
    } else if (lightTurns_ > 0) {
        --lightTurns_;
    }
    const std::string program =
        std::to_string(plugin_.dispatch(effGetProgram)) + "  " + plugin_.text(effGetProgramName);
    // The light is compared as on or off, so the countdown causes a redraw only when it reaches
    // zero, not on every step.
    return program != shownProgram_ || keyboard_.octave() != shownOctave_ || keyboard_.velocity() != shownVelocity_ ||
           (lightTurns_ > 0) != shownLight_;
}

void PlayerWindow::drawButton(int x, const char* label) {
    XSetForeground(display_, gc_, kButtonColour);
    XFillRectangle(display_, window_, gc_, x, stripTop_ + 3, kButtonWidth, kStripHeight - 6);
    XSetForeground(display_, gc_, kTextColour);
    XDrawString(display_, window_, gc_, x + 8, stripTop_ + 16, label, 1);
}

void PlayerWindow::drawStrip() {
    // The shown values are recorded as they are drawn, so stripChanged compares against exactly
    // what is on screen, Expose redraws included.
    shownProgram_ = std::to_string(plugin_.dispatch(effGetProgram)) + "  " + plugin_.text(effGetProgramName);
    shownOctave_ = keyboard_.octave();
    shownVelocity_ = keyboard_.velocity();
    shownLight_ = lightTurns_ > 0;

    XSetForeground(display_, gc_, kStripColour);
    // The whole strip is cleared first, since the program text can be shorter than the last one
    // drawn.
    XFillRectangle(display_, window_, gc_, 0, stripTop_, static_cast<unsigned>(width_), kStripHeight);
    drawButton(kPreviousX, "<");
    drawButton(kNextX, ">");
    XSetForeground(display_, gc_, kTextColour);
    XDrawString(display_, window_, gc_, kProgramX, stripTop_ + 16, shownProgram_.c_str(),
                static_cast<int>(shownProgram_.size()));
    const std::string keys = "keys A-' W-P  octave " + std::to_string(shownOctave_) + " (Z X)  velocity " +
                             std::to_string(shownVelocity_) + " (C V)  pedal: space";
    XDrawString(display_, window_, gc_, kKeyboardX, stripTop_ + 16, keys.c_str(), static_cast<int>(keys.size()));
    // Worked: in a 640-wide window the light sits at x 624 with its label at 592, and (24 - 12) /
    // 2 = 6 pixels below the strip's top.
    const int lightX = width_ - kMargin - kLightSize;
    XDrawString(display_, window_, gc_, lightX - 32, stripTop_ + 16, "MIDI", 4);
    XSetForeground(display_, gc_, shownLight_ ? kLightOnColour : kLightOffColour);
    XFillRectangle(display_, window_, gc_, lightX, stripTop_ + (kStripHeight - kLightSize) / 2, kLightSize, kLightSize);
}

}  // namespace player
