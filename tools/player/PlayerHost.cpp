/*
 * Routes the plug-in's host callback, a static function, to the live PlayerHost through a global
 * atomic pointer that construction sets and destruction clears.
 */
#include "tools/player/PlayerHost.h"

#include <atomic>

namespace player {

namespace {

std::atomic<PlayerHost*> current{nullptr};
constexpr VstIntPtr kPlayerVersion = 1000;

}  // namespace

PlayerHost::PlayerHost()
    : answers_("Orrelune", "Orrelune Player", kPlayerVersion) {
    current.store(this);
}

PlayerHost::~PlayerHost() { current.store(nullptr); }

VstIntPtr VSTCALLBACK PlayerHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                           float opt) {
    // Answered before the lookup, so it gets a value even with no host alive.
    if (opcode == audioMasterVersion) return 2400;
    PlayerHost* host = current.load();
    if (!host) return 0;
    const vsthost::HostRequest request{effect, opcode, index, value, ptr, opt};
    return host->answers_.answer(request).value_or(0);
}

}  // namespace player
