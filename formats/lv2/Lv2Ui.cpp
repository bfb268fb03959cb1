/*
 * Runs the panel as an X11 UI for a host. create reads the parent-window and resize features,
 * opens the model's editor inside the parent, and finds the panel's own window by listing the
 * parent's children before and after opening. Values come in through portEvent as setParameter
 * calls on the model, and go out through parameterEdited, which the model calls as its listener,
 * into the host's write function on the same port index. The idle interface drives the editor's
 * idle work, and the destructor detaches the listener before closing the editor.
 */
#include "formats/lv2/Lv2Ui.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/lv2/Lv2Identity.h"

namespace formats::lv2 {

namespace {

// The model never renders: its rate and block length only need to be valid.
constexpr double kModelRate = 44100.0;
constexpr int32_t kModelBlock = 1;

// What the UI takes from the host's features; each stays null when absent.
struct UiFeatures {
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
};

UiFeatures readFeatures(const LV2_Feature* const* features) {
    UiFeatures found;
    for (const LV2_Feature* const* entry = features; entry && *entry; ++entry) {
        const LV2_Feature* feature = *entry;
        // A feature without a URI is skipped rather than handed to strcmp.
        if (!feature->URI) continue;
        if (std::strcmp(feature->URI, LV2_UI__parent) == 0) found.parent = feature->data;
        if (std::strcmp(feature->URI, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*>(feature->data);
    }
    return found;
}

// The children of an X window, asked over a connection of our own.
std::vector<Window> childrenOf(Window parent) {
    std::vector<Window> list;
    // A connection is opened and closed for each call; XOpenDisplay(nullptr) uses the DISPLAY
    // environment variable, and an empty list comes back when it fails.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return list;
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // With a failed query or no children the list stays empty.
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) && children) {
        list.assign(children, children + count);
        XFree(children);
    }
    XCloseDisplay(display);
    return list;
}

}  // namespace

std::unique_ptr<Lv2Ui> Lv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                     const LV2_Feature* const* features) {
    const UiFeatures host = readFeatures(features);
    // Both a parent window and a write function are needed; the controller may be any value.
    if (!host.parent || !write) return nullptr;
    std::unique_ptr<Lv2Ui> ui(new (std::nothrow) Lv2Ui(write, controller));
    if (!ui) return nullptr;
    // The panel opens as a child of the parent; the host wants that child as
    // the widget, so it is the one window that was not there before.
    const auto parent = static_cast<Window>(reinterpret_cast<std::uintptr_t>(host.parent));
    // The list is taken before openEditor so the window it adds can be told apart.
    const std::vector<Window> before = childrenOf(parent);
    if (!ui->model_.openEditor(host.parent)) return nullptr;
    for (Window child : childrenOf(parent)) {
        // When more than one new child appears, the last one listed becomes the widget.
        if (std::find(before.begin(), before.end(), child) == before.end()) ui->panelWindow_ = child;
    }
    int32_t width = 0;
    int32_t height = 0;
    // The host learns the editor size only when it offers ui:resize with a function and the model
    // reports a size.
    if (host.resize && host.resize->ui_resize && ui->model_.editorSize(width, height)) {
        host.resize->ui_resize(host.resize->handle, width, height);
    }
    return ui;
}

Lv2Ui::Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller)
    : model_(kModelRate, kModelBlock),
      write_(write),
      controller_(controller) {
    model_.setListener(this);
}

Lv2Ui::~Lv2Ui() {
    // The listener is cleared first, so nothing reaches parameterEdited while the editor closes.
    model_.setListener(nullptr);
    model_.closeEditor();
}

LV2UI_Widget Lv2Ui::widget() const { return reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(panelWindow_)); }

void Lv2Ui::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    // Only control values (format 0, one float) concern the panel.
    if (port >= kControlPortCount || format != 0 || bufferSize != sizeof(float) || !buffer) return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    // The port index is used as the parameter index, following the port order in Lv2Identity.
    model_.setParameter(static_cast<int32_t>(port), value);
}

int Lv2Ui::idle() {
    model_.idleEditor();
    // Always returns 0, which tells the host the UI is still open.
    return 0;
}

void Lv2Ui::parameterEdited(int32_t index, float value) {
    // Indices outside the control ports are never written to the host.
    if (index < 0 || index >= static_cast<int32_t>(kControlPortCount)) return;
    // Format 0 with a float's size writes a plain control value to the port of the same index.
    write_(controller_, static_cast<uint32_t>(index), sizeof value, 0, &value);
}

namespace {

Lv2Ui* ui(LV2UI_Handle handle) { return static_cast<Lv2Ui*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // A null plugin URI is accepted; any URI other than this plug-in's is refused.
    if (pluginUri && std::strcmp(pluginUri, kPluginUri) != 0) return nullptr;
    std::unique_ptr<Lv2Ui> created = Lv2Ui::create(write, controller, features);
    if (!created) return nullptr;
    // The widget is filled in only when the host passes somewhere to put it.
    if (widget) *widget = created->widget();
    return created.release();
}

void cleanup(LV2UI_Handle handle) { delete ui(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    ui(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return ui(handle)->idle(); }

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface = {idle};
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

}  // namespace

const LV2UI_Descriptor& uiDescriptor() {
    static const LV2UI_Descriptor descriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};
    return descriptor;
}

}  // namespace formats::lv2
