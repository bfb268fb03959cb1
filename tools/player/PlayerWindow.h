// The player's window: the instrument's own panel in the top part, opened
// through the plug-in's editor in a child window the player creates, and
// below it the player's strip, drawn with plain Xlib: previous and next
// program buttons, the program's number and name, the computer keyboard's
// octave and velocity, and a light that shows MIDI arriving. While the window
// has the focus the computer keyboard plays notes.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/host/Plugin.h"
#include "tools/player/ComputerKeyboard.h"

namespace player {

class PlayerWindow {
public:
    static constexpr int kStripHeight = 24;
    static constexpr const char* kTitle = "Orrelune Player";

    // Where keyboard notes go (to the audio thread), and how many MIDI
    // messages have arrived in all (for the light).
    struct Wiring {
        std::function<void(const KeyboardMessage&)> play;
        std::function<uint64_t()> midiCount;
    };

    // Opens the display named by DISPLAY and the window with the panel in it;
    // null with `error` set when there is no display or no editor.
    static std::unique_ptr<PlayerWindow> open(vsthost::Plugin& plugin, Wiring wiring, std::string& error);
    // Closes the editor, then the window and the display.
    ~PlayerWindow();

    // One turn of the window's loop: the editor's idle call, the X events
    // waiting, and the strip redrawn if anything it shows changed. False once
    // the user has closed the window.
    bool idle();

    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

private:
    PlayerWindow(Display* display, vsthost::Plugin& plugin, Wiring wiring);

    bool createWindows(int panelWidth, int panelHeight, std::string& error);
    void handle(XEvent& event);
    void handleKey(XKeyEvent& event, bool pressed);
    void handleClick(int x, int y);
    void stepProgram(int step);
    void drawStrip();
    bool stripChanged();
    void drawButton(int x, const char* label);

    Display* display_;
    vsthost::Plugin& plugin_;
    Wiring wiring_;
    ComputerKeyboard keyboard_;
    Window window_ = 0;
    Window panel_ = 0;
    GC gc_ = nullptr;
    Atom closeRequest_ = 0;
    bool editorOpen_ = false;
    bool closed_ = false;
    int width_ = 0;
    int stripTop_ = 0;

    // What the strip showed when it was last drawn.
    std::string shownProgram_;
    int shownOctave_ = -1;
    int shownVelocity_ = -1;
    bool shownLight_ = false;
    uint64_t lastMidiCount_ = 0;
    int lightTurns_ = 0;  // idle turns the light stays on after MIDI arrived
};

}  // namespace player
