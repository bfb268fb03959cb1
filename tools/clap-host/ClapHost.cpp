/*
 * Fills in the clap_host record and its parameter and timer extension tables, each callback
 * finding its ClapHost again through host_data. The plug-in's requests update the counters, the
 * rescan list and the timer map, which the accessors then expose to tests. The Options decide
 * which extensions get_extension hands out.
 */
#include "tools/clap-host/ClapHost.h"

#include <cstring>

namespace claphost {

ClapHost::ClapHost()
    : ClapHost(Options{}) {}

ClapHost::ClapHost(Options options)
    : options_(options) {
    host_.clap_version = kClapVersion;
    host_.host_data = this;
    host_.name = "Orrelune CLAP test host";
    host_.vendor = "Quorvel";
    host_.url = "";
    host_.version = "1.0.0";
    host_.get_extension = [](const clap_host* host, const char* id) { return self(host).extension(id); };
    host_.request_restart = [](const clap_host*) {};
    host_.request_process = [](const clap_host*) {};
    host_.request_callback = [](const clap_host* host) { ++self(host).callbackRequests_; };

    params_.rescan = [](const clap_host* host, uint32_t flags) { self(host).rescans_.push_back(flags); };
    params_.clear = [](const clap_host*, clap_id, uint32_t) {};
    params_.request_flush = [](const clap_host* host) { ++self(host).flushRequests_; };

    timerSupport_.register_timer = [](const clap_host* host, uint32_t period, clap_id* id) {
        ClapHost& me = self(host);
        // Ids count up from 1 and are never reused; a null out-pointer is refused and registers
        // nothing.
        if (!id) return false;
        *id = me.nextTimer_++;
        me.timers_[*id] = period;
        ++me.timersRegistered_;
        return true;
    };
    timerSupport_.unregister_timer = [](const clap_host* host, clap_id id) {
        // True only when the id is currently registered.
        return self(host).timers_.erase(id) == 1;
    };
}

const void* ClapHost::extension(const char* id) const {
    if (!id) return nullptr;
    if (options_.offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params_;
    if (options_.offerTimers && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timerSupport_;
    return nullptr;
}

}  // namespace claphost
