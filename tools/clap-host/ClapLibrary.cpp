#include "tools/clap-host/ClapLibrary.h"

#include <dlfcn.h>

namespace claphost {

std::unique_ptr<ClapLibrary> ClapLibrary::open(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = path + ": cannot be loaded (" + (reason ? reason : "unknown reason") + ")";
        return nullptr;
    }
    const auto* entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
    if (!entry) {
        error = path + ": exports no clap_entry";
        dlclose(handle);
        return nullptr;
    }
    if (!clapVersionIsCompatible(entry->clap_version) || !entry->init || !entry->deinit || !entry->get_factory) {
        error = path + ": clap_entry is of an incompatible version or incomplete";
        dlclose(handle);
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        error = path + ": clap_entry.init refused";
        dlclose(handle);
        return nullptr;
    }
    const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin) {
        error = path + ": has no complete plug-in factory";
        entry->deinit();
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<ClapLibrary>(new ClapLibrary(handle, entry, factory));
}

ClapLibrary::~ClapLibrary() {
    entry_->deinit();
    dlclose(handle_);
}

uint32_t ClapLibrary::pluginCount() const { return factory_->get_plugin_count(factory_); }

const clap_plugin_descriptor* ClapLibrary::descriptor(uint32_t index) const {
    return factory_->get_plugin_descriptor(factory_, index);
}

}  // namespace claphost
