// Writes what the editor shows and reports during the shared panel session,
// drawn by the in-memory window of the Linux build: one picture per stage and
// the automation the host heard. The instrument is linked in directly, so the
// picture is read straight from its editor's window.
//   orrelune-write-panel-reference <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/platform/raster/RasterPlatform.h"
#include "instrument/PianoEffect.h"
#include "panel/PianoEditor.h"
#include "tests/windows/PanelSession.h"
#include "tests/windows/ReferencePerformance.h"

namespace {

// Automation reports in the order the editor sent them. It sits at file scope because the plain
// callback has no other place to keep them.
std::vector<reference::AutomationReport> heard;

// Answers the version probe with 2400 so the effect is created, and records each
// audioMasterAutomate as its index and the value carried in opt.
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    if (opcode == audioMasterAutomate) heard.push_back({index, opt});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Maps each scripted action to a window event at the same point. A forward wheel step carries an
// extra 1.
gui::WindowEvent toEvent(const reference::PointerAction& action) {
    using Kind = reference::PointerAction::Kind;
    switch (action.kind) {
        case Kind::Activate:
            return {gui::WindowEventKind::MouseActivate, action.x, action.y};
        case Kind::Press:
            return {gui::WindowEventKind::ButtonDown, action.x, action.y};
        case Kind::Move:
            return {gui::WindowEventKind::MouseMove, action.x, action.y};
        case Kind::Release:
            return {gui::WindowEventKind::ButtonUp, action.x, action.y};
        case Kind::WheelForward:
            return {gui::WindowEventKind::Wheel, action.x, action.y, 1};
    }
    // Reached only when the kind holds a value outside the listed cases; it then falls back to a
    // move.
    return {gui::WindowEventKind::MouseMove, action.x, action.y};
}

// Flattens the image row by row, keeping width * 3 bytes from bytesAt(0, y) for each row, so a
// 10-pixel-wide image gives 30 bytes per row.
std::vector<uint8_t> pictureOf(const gui::RasterImage& image) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.bytesAt(0, y);
        bytes.insert(bytes.end(), row, row + image.width() * 3);
    }
    return bytes;
}

}  // namespace

// Exits with 2 on wrong usage and 1 on any failure to open the editor or write a file.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    PianoEffect effect(&hostCallback);
    auto* editor = static_cast<PianoEditor*>(effect.getEditor());
    int hostWindow = 0;
    // The parent handed to open is the address of a local int, not a window of any real display.
    if (!editor || !editor->open(&hostWindow)) {
        std::fprintf(stderr, "the editor could not be opened\n");
        return 1;
    }
    // A reference dynamic_cast throws std::bad_cast if the editor's window is not a RasterWindow.
    auto& window = dynamic_cast<gui::RasterWindow&>(*editor->getNativeWindow());
    // The first paint happens before any stage, so the first picture already starts from a drawn
    // panel.
    window.paint();
    for (const auto& stage : reference::panelStages()) {
        // Each stage's actions are sent in order, and only then is that stage's picture taken.
        for (const auto& action : stage.actions) window.send(toEvent(action));
        const auto picture = pictureOf(window.image());
        const std::string path = folder + "/" + reference::pictureFileName(stage);
        if (!reference::writeFile(path, picture.data(), picture.size())) {
            std::fprintf(stderr, "%s: cannot write the picture\n", path.c_str());
            return 1;
        }
    }
    // The editor is closed before the reports are encoded, so anything it reports up to closing
    // ends up in the file.
    editor->close();
    const auto automation = reference::encodeAutomation(heard);
    const std::string path = folder + "/" + reference::kAutomationFile;
    // An empty report list also counts as failure: the session is expected to produce automation.
    if (heard.empty() || !reference::writeFile(path, automation.data(), automation.size())) {
        std::fprintf(stderr, "%s: cannot write the automation the session produced\n", path.c_str());
        return 1;
    }
    return 0;
}
