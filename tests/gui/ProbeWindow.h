// A bare window with controls that write down every call they receive, to
// follow the window's mouse routing step by step.
#pragma once

#include <string>
#include <vector>

#include "gui/GuiWindow.h"

// Logs each mouse call as "what name x,y", wheel calls as "wheel name step", and draws as "draw
// name". All lines go into a vector held by reference, which must outlive the control.
class ProbeControl : public GuiControl {
public:
    ProbeControl(const char* name, int left, int top, int width, int height, std::vector<std::string>& log)
        : GuiControl(left, top, width, height),
          name_(name),
          log_(log) {}

    void onMouseDown(int x, int y) override { write("down", x, y); }
    void onClick(int x, int y) override { write("click", x, y); }
    void onMouseEnter(int x, int y) override { write("enter", x, y); }
    void onMouseLeave(int x, int y) override { write("leave", x, y); }
    void onMouseUp(int x, int y) override { write("up", x, y); }
    void onMouseDrag(int x, int y) override { write("drag", x, y); }
    void onMouseWheel(int step) override { log_.push_back(std::string("wheel ") + name_ + " " + std::to_string(step)); }
    void draw(gui::Surface&) override { log_.push_back(std::string("draw ") + name_); }
    // Only stores the value; the second argument is ignored.
    void setValue(float v, bool) override { value = v; }
    float getValue() const override { return value; }

private:
    void write(const char* what, int x, int y) {
        log_.push_back(std::string(what) + " " + name_ + " " + std::to_string(x) + "," + std::to_string(y));
    }

    // Kept as a pointer, not copied, so the name's storage must outlive the control.
    const char* name_;
    std::vector<std::string>& log_;
};

class ProbeWindow : public GuiWindow {
public:
    ProbeWindow(gui::Platform& platform, int width, int height)
        : GuiWindow(nullptr, width, height, platform) {}

    // Creates a control that writes into this window's log, passes ownership to addControl, and
    // casts the pointer it returns back to ProbeControl.
    ProbeControl& add(const char* name, int left, int top, int width, int height) {
        return static_cast<ProbeControl&>(
            *addControl(std::make_unique<ProbeControl>(name, left, top, width, height, log)));
    }

    // Returns the collected lines and leaves the log empty, so each step sees only the calls it
    // caused.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
};
