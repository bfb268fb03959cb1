// The host side of a CLAP plug-in: the clap_host record handed to the
// factory, with the parameter and timer extensions, recording what the
// plug-in asks for so tests can check it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "formats/clap/ClapAbi.h"

namespace claphost {

class ClapHost {
public:
    struct Options {
        bool offerParams = true;
        bool offerTimers = true;
    };

    ClapHost();
    explicit ClapHost(Options options);
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const clap_host* record() const { return &host_; }

    // What the plug-in asked for so far.
    int flushRequests() const { return flushRequests_.load(); }
    int callbackRequests() const { return callbackRequests_.load(); }
    const std::vector<uint32_t>& rescans() const { return rescans_; }
    // The timers the plug-in holds now, by id, with their periods in ms.
    const std::map<clap_id, uint32_t>& timers() const { return timers_; }
    int timersRegistered() const { return timersRegistered_; }

private:
    static ClapHost& self(const clap_host* host) { return *static_cast<ClapHost*>(host->host_data); }
    const void* extension(const char* id) const;

    Options options_;
    clap_host host_{};
    clap_host_params params_{};
    clap_host_timer_support timerSupport_{};
    std::atomic<int> flushRequests_{0};
    std::atomic<int> callbackRequests_{0};
    std::vector<uint32_t> rescans_;
    std::map<clap_id, uint32_t> timers_;
    clap_id nextTimer_ = 1;
    int timersRegistered_ = 0;
};

}  // namespace claphost
