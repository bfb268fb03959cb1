// The library's one export, clap_entry, and the factory behind it that makes
// instances of the one plug-in it holds.
#include <cstring>

#include "formats/clap/ClapAbi.h"
#include "formats/clap/ClapPlugin.h"

namespace {

using formats::clap::ClapPlugin;

const clap_plugin_factory kFactory{
    [](const clap_plugin_factory*) -> uint32_t { return 1; },
    [](const clap_plugin_factory*, uint32_t index) { return index == 0 ? &ClapPlugin::descriptor() : nullptr; },
    [](const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin* {
        if (!id || std::strcmp(id, ClapPlugin::descriptor().id) != 0) return nullptr;
        return ClapPlugin::create(host);
    },
};

}  // namespace

extern "C" {
// Nothing to set up or tear down: everything belongs to the instances.
CLAP_EXPORT extern const clap_plugin_entry clap_entry;
const clap_plugin_entry clap_entry{
    kClapVersion,
    [](const char*) { return true; },
    [] {},
    [](const char* id) -> const void* {
        return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
    },
};
}
