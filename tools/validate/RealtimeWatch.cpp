/*
 * Counts, for each thread, the memory allocations, releases and lock acquisitions that happen
 * inside an audio call, so that checks can see whether a plug-in does such work while processing.
 * AudioCallScope raises a thread-local depth and counts one audio call per outermost entry, and
 * HostCallScope clears that depth while the plug-in calls back into the host, then restores it.
 * reportRealtimeEvent, which the allocator and lock hooks call, counts an event only while the
 * depth is positive. The counters are process-wide relaxed atomics, so callers take a
 * realtimeTally snapshot before and after some work and subtract the two.
 * markRealtimeWatchInstalled records which hooking method is active, and realtimeWatchSeesProbe
 * tests that the hooks really report.
 */
#include "tools/validate/RealtimeWatch.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace validate {

namespace {

// Plain thread-locals with constant initialisation: reading them never calls
// into the C library, so the allocator replacements may use them at any time,
// even before main.
constinit thread_local int audioCallDepth = 0;

std::atomic<uint64_t> audioCalls{0};
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> releases{0};
std::atomic<uint64_t> locks{0};
// Stays null until markRealtimeWatchInstalled runs; realtimeWatchActive reads null as "no hooks
// installed".
std::atomic<const char*> watchMethod{nullptr};

}  // namespace

// The counters only grow, so a later snapshot minus an earlier one gives the events that happened
// between the two.
RealtimeTally RealtimeTally::operator-(const RealtimeTally& earlier) const {
    return RealtimeTally{audioCalls - earlier.audioCalls, allocations - earlier.allocations,
                         releases - earlier.releases, locks - earlier.locks};
}

RealtimeTally& RealtimeTally::operator+=(const RealtimeTally& other) {
    audioCalls += other.audioCalls;
    allocations += other.allocations;
    releases += other.releases;
    locks += other.locks;
    return *this;
}

RealtimeTally realtimeTally() {
    return RealtimeTally{audioCalls.load(std::memory_order_relaxed), allocations.load(std::memory_order_relaxed),
                         releases.load(std::memory_order_relaxed), locks.load(std::memory_order_relaxed)};
}

const char* realtimeWatchMethod() {
    const char* method = watchMethod.load(std::memory_order_relaxed);
    return method ? method : "not installed";
}

bool realtimeWatchActive() { return watchMethod.load(std::memory_order_relaxed) != nullptr; }

void markRealtimeWatchInstalled(const char* method) { watchMethod.store(method, std::memory_order_relaxed); }

void reportRealtimeEvent(RealtimeEvent event) {
    // Events outside any audio call are dropped, and so are events inside a host callback, because
    // HostCallScope sets the depth to 0 there.
    if (audioCallDepth <= 0) {
        return;
    }
    switch (event) {
        case RealtimeEvent::Allocation:
            allocations.fetch_add(1, std::memory_order_relaxed);
            break;
        case RealtimeEvent::Release:
            releases.fetch_add(1, std::memory_order_relaxed);
            break;
        case RealtimeEvent::Lock:
            locks.fetch_add(1, std::memory_order_relaxed);
            break;
    }
}

// Makes one malloc, one free and one mutex lock inside an audio scope. It returns true only if all
// three counters moved, which shows that the installed hooks reach reportRealtimeEvent.
bool realtimeWatchSeesProbe() {
    // Called through volatile pointers, so the compiler cannot leave the
    // allocation out.
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    void (*volatile release)(void*) = &std::free;
    std::mutex mutex;
    const RealtimeTally before = realtimeTally();
    {
        AudioCallScope probe;
        void* memory = allocate(64);
        release(memory);
        mutex.lock();
        mutex.unlock();
    }
    const RealtimeTally seen = realtimeTally() - before;
    return seen.allocations > 0 && seen.releases > 0 && seen.locks > 0;
}

AudioCallScope::AudioCallScope() {
    // Only the outermost scope counts as a call. Nested scopes on one thread raise the depth to 2
    // or 3, but audioCalls still goes up once.
    if (audioCallDepth++ == 0) {
        audioCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

AudioCallScope::~AudioCallScope() { --audioCallDepth; }

// Keeps the caller's depth so that the destructor can put it back exactly. This lets the scopes
// nest correctly inside an audio call at any depth.
HostCallScope::HostCallScope()
    : savedDepth_(audioCallDepth) {
    audioCallDepth = 0;
}

HostCallScope::~HostCallScope() { audioCallDepth = savedDepth_; }

}  // namespace validate
