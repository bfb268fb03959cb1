// Nothing the plug-in does on the audio thread allocates: process with notes,
// MIDI and parameter events, reset, and flush while active. This program
// counts every operator new of the process while they run (the plug-in's
// included: its calls to operator new find ours first).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/clap/ClapFixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load()) ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace claptest {
namespace {

class ClapRealtime : public ClapFixture {};

TEST_F(ClapRealtime, AudioThreadCallsAllocateNothing) {
    ASSERT_TRUE(instance->activate(48000.0, 1, 512));
    ASSERT_TRUE(instance->startProcessing());
    claphost::InputEvents events;
    for (uint32_t i = 0; i < 40; ++i) {
        events.addNote(i * 12, CLAP_EVENT_NOTE_ON, static_cast<int16_t>(40 + i), 0.7);
        events.addParameter(i * 12 + 3, i % 12, 0.5);
        events.addMidi(i * 12 + 5, 0xE0, 0, static_cast<uint8_t>(i));
    }
    events.addParameter(500, 12, 4.0);  // the program, handed on to the main thread
    claphost::OutputEvents out;
    std::vector<float> left(512), right(512);
    const clap_plugin* plugin = &instance->plugin();
    const auto* params = instance->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    // Output lists copy into the host's vector: room made before counting.
    std::vector<claphost::EventSlot> room;
    room.reserve(64);

    counting = true;
    for (int block = 0; block < 4; ++block) instance->process(&events, &out, left.data(), right.data(), 512);
    plugin->reset(plugin);
    instance->process(nullptr, nullptr, left.data(), right.data(), 512);
    instance->stopProcessing();
    params->flush(plugin, events.list(), nullptr);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace claptest
