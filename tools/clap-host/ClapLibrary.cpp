/*
 * Opens a CLAP library in the order the format requires: load the shared object, find clap_entry,
 * check its version and callbacks, call init with the path, then fetch and check the plug-in
 * factory. Every failure sets error and returns null. On those paths the loaded library is
 * released when the local pointer goes out of scope.
 */
#include "tools/clap-host/ClapLibrary.h"

namespace claphost {

std::unique_ptr<ClapLibrary> ClapLibrary::open(const std::string& path, std::string& error) {
    std::string reason;
    std::unique_ptr<pluginhost::SharedLibrary> library = pluginhost::SharedLibrary::open(path, reason);
    if (!library) {
        error = path + ": cannot be loaded (" + reason + ")";
        return nullptr;
    }
    const auto* entry = static_cast<const clap_plugin_entry*>(library->symbol("clap_entry"));
    if (!entry) {
        error = path + ": exports no clap_entry";
        return nullptr;
    }
    // Checked before init, so init is never called on an incompatible or incomplete entry.
    if (!clapVersionIsCompatible(entry->clap_version) || !entry->init || !entry->deinit || !entry->get_factory) {
        error = path + ": clap_entry is of an incompatible version or incomplete";
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        error = path + ": clap_entry.init refused";
        return nullptr;
    }
    const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin) {
        error = path + ": has no complete plug-in factory";
        // Only this failure comes after a successful init, so only it calls deinit.
        entry->deinit();
        return nullptr;
    }
    return std::unique_ptr<ClapLibrary>(new ClapLibrary(std::move(library), entry, factory));
}

// The library itself is unloaded after this, as library_ goes.
ClapLibrary::~ClapLibrary() { entry_->deinit(); }

// Forwards to the factory, which receives itself as its first argument.
uint32_t ClapLibrary::pluginCount() const { return factory_->get_plugin_count(factory_); }

const clap_plugin_descriptor* ClapLibrary::descriptor(uint32_t index) const {
    return factory_->get_plugin_descriptor(factory_, index);
}

}  // namespace claphost
