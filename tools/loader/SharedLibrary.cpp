/*
 * Wraps the platform loader: LoadLibraryA, GetProcAddress and FreeLibrary on Windows, and dlopen,
 * dlsym and dlclose elsewhere. open returns either an owner of a loaded handle or null with the
 * loader's reason. The destructor unloads the handle, so no symbol taken from it may be used after
 * the object is destroyed.
 */
#include "tools/loader/SharedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace pluginhost {

#if defined(_WIN32)

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& reason) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        // Passes on only the numeric code from GetLastError, without turning it into text.
        reason = "Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(reinterpret_cast<void*>(module)));
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& reason) {
    // A path without a slash would make dlopen search the system folders.
    const std::string usable = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every undefined symbol at load, so a library with unresolved dependencies
    // fails here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global
    // namespace.
    void* handle = dlopen(usable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* message = dlerror();
        reason = message ? message : "unknown error";
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

#endif

}  // namespace pluginhost
