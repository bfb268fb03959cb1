// A plug-in's shared library, loaded from a path the way hosts load one, and
// unloaded when this is destroyed. The VST 2.4 and the CLAP host both load
// through it; each looks up its own entry point.
#pragma once

#include <memory>
#include <string>

namespace pluginhost {

class SharedLibrary {
public:
    // Null with `reason` saying why the platform's loader refused the file.
    static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string& reason);
    ~SharedLibrary();

    // An exported symbol, or null.
    void* symbol(const char* name) const;

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

private:
    explicit SharedLibrary(void* handle)
        : handle_(handle) {}

    void* handle_;
};

}  // namespace pluginhost
