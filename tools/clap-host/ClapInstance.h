// One plug-in instance as a host holds it: created through the factory,
// reached only through the clap_plugin record and its extensions. The
// destructor stops, deactivates and destroys it in the order hosts must.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/clap/ClapAbi.h"
#include "tools/clap-host/ClapEvents.h"
#include "tools/clap-host/ClapHost.h"
#include "tools/clap-host/ClapLibrary.h"

namespace claphost {

class ClapInstance {
public:
    // Creates and initialises the plug-in with this id; null with `error` set.
    static std::unique_ptr<ClapInstance> create(const ClapLibrary& library, ClapHost& host, const char* id,
                                                std::string& error);
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin& plugin() const { return *plugin_; }

    template <typename Extension>
    const Extension* extension(const char* id) const {
        return static_cast<const Extension*>(plugin_->get_extension(plugin_, id));
    }

    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    bool active() const { return active_; }

    // One block into two channels; either event list may be null.
    clap_process_status process(const InputEvents* in, OutputEvents* out, float* left, float* right, uint32_t frames);
    // The parameters' flush, with the same lists.
    void flush(const InputEvents* in, OutputEvents* out);

    std::optional<double> parameter(clap_id id) const;
    std::string parameterText(clap_id id, double value) const;

    // The state through streams that move at most `bytesPerCall` bytes each
    // call. Loading from a stream that ends after `endAfter` bytes stands for
    // a file cut short.
    std::optional<std::vector<uint8_t>> saveState(std::size_t bytesPerCall = SIZE_MAX) const;
    bool loadState(const std::vector<uint8_t>& bytes, std::size_t bytesPerCall = SIZE_MAX,
                   std::size_t endAfter = SIZE_MAX) const;

    // The host's timer ticks, as its event loop would deliver them.
    void fireTimers(const ClapHost& host) const;

private:
    explicit ClapInstance(const clap_plugin* plugin)
        : plugin_(plugin) {}

    const clap_plugin* plugin_;
    bool active_ = false;
    bool processing_ = false;
};

}  // namespace claphost
