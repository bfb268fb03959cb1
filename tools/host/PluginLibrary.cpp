/*
 * Opens a plug-in's shared library and keeps it loaded for as long as this object holds the entry
 * point it found and the path it came from.
 */
#include "tools/host/PluginLibrary.h"

namespace vsthost {

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
    std::string reason;
    std::unique_ptr<pluginhost::SharedLibrary> library = pluginhost::SharedLibrary::open(path, reason);
    if (!library) {
        error = path + ": cannot load the library (" + reason + ")";
        return nullptr;
    }
    // VSTPluginMain wins when both names are exported, and main is only the fallback.
    void* entry = library->symbol("VSTPluginMain");
    if (!entry) {
        entry = library->symbol("main");
    }
    // Returning here destroys `library`, which unloads the file again.
    if (!entry) {
        error = path + ": not a VST 2.4 plug-in (no VSTPluginMain or main entry point)";
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(std::move(library), reinterpret_cast<VstPluginMainProc>(entry), path));
}

void* PluginLibrary::symbol(const char* name) const { return library_->symbol(name); }

}  // namespace vsthost
