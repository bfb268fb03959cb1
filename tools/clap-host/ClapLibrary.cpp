#include "tools/clap-host/ClapLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claphost {

namespace {

// The platform's library loader, in the three calls a host needs.
#if defined(_WIN32)
void* loadLibrary(const std::string& path, std::string& reason) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) reason = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void unloadLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* loadLibrary(const std::string& path, std::string& reason) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        reason = text ? text : "unknown reason";
    }
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void unloadLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

std::unique_ptr<ClapLibrary> ClapLibrary::open(const std::string& path, std::string& error) {
    std::string reason;
    void* handle = loadLibrary(path, reason);
    if (!handle) {
        error = path + ": cannot be loaded (" + reason + ")";
        return nullptr;
    }
    const auto* entry = static_cast<const clap_plugin_entry*>(findSymbol(handle, "clap_entry"));
    if (!entry) {
        error = path + ": exports no clap_entry";
        unloadLibrary(handle);
        return nullptr;
    }
    if (!clapVersionIsCompatible(entry->clap_version) || !entry->init || !entry->deinit || !entry->get_factory) {
        error = path + ": clap_entry is of an incompatible version or incomplete";
        unloadLibrary(handle);
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        error = path + ": clap_entry.init refused";
        unloadLibrary(handle);
        return nullptr;
    }
    const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin) {
        error = path + ": has no complete plug-in factory";
        entry->deinit();
        unloadLibrary(handle);
        return nullptr;
    }
    return std::unique_ptr<ClapLibrary>(new ClapLibrary(handle, entry, factory));
}

ClapLibrary::~ClapLibrary() {
    entry_->deinit();
    unloadLibrary(handle_);
}

uint32_t ClapLibrary::pluginCount() const { return factory_->get_plugin_count(factory_); }

const clap_plugin_descriptor* ClapLibrary::descriptor(uint32_t index) const {
    return factory_->get_plugin_descriptor(factory_, index);
}

}  // namespace claphost
