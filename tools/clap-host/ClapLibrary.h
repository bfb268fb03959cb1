// Loads a CLAP plug-in library from a path the way a host does: the one
// exported symbol clap_entry, its init with the library's path, then the
// plug-in factory. Unloading calls deinit first.
#pragma once

#include <memory>
#include <string>

#include "formats/clap/ClapAbi.h"
#include "tools/loader/SharedLibrary.h"

namespace claphost {

class ClapLibrary {
public:
    // Null with `error` naming the file and the problem.
    static std::unique_ptr<ClapLibrary> open(const std::string& path, std::string& error);
    ~ClapLibrary();

    const clap_plugin_entry& entry() const { return *entry_; }
    const clap_plugin_factory& factory() const { return *factory_; }
    uint32_t pluginCount() const;
    const clap_plugin_descriptor* descriptor(uint32_t index) const;

    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

private:
    ClapLibrary(std::unique_ptr<pluginhost::SharedLibrary> library, const clap_plugin_entry* entry,
                const clap_plugin_factory* factory)
        : library_(std::move(library)),
          entry_(entry),
          factory_(factory) {}

    std::unique_ptr<pluginhost::SharedLibrary> library_;
    const clap_plugin_entry* entry_;
    const clap_plugin_factory* factory_;
};

}  // namespace claphost
