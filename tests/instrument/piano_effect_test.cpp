// The instrument's inner state after host requests, where the record cannot
// show it: scratch buffers, sample rates, envelope mappings, allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "instrument/PianoEffect.h"

namespace {

// Relaxed ordering is enough: only the difference between two loads on the same thread is checked.
std::atomic<long> allocations{0};

}  // namespace

// Counting allocator for the whole test program: the audio path must not use it.
void* operator new(std::size_t size) {
    // Every global new in the program adds one; the default array forms call this one too. A
    // zero-size request gets a one-byte block so the pointer is distinct and non-null, and failure
    // throws as the standard requires.
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both forms release with free to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class PianoEffectTest : public ::testing::Test {
protected:
    // Built with a null host callback; tests call the dispatcher directly.
    PianoEffect effect{nullptr};

    void dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
        effect.dispatcher(opcode, index, value, ptr, opt);
    }
};

TEST_F(PianoEffectTest, ScratchBuffersFollowResumeAndSuspend) {
    // No scratch exists before the first resume.
    EXPECT_EQ(effect.scratchFrames(), 0);
    dispatch(effSetBlockSize, 0, 256);
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(effect.scratchFrames(), 256);  // 512 floats each: two ticks per frame
    dispatch(effSetBlockSize, 0, 1024);
    EXPECT_EQ(effect.scratchFrames(), 256);  // a new size waits for the next resume
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(effect.scratchFrames(), 1024);
    dispatch(effMainsChanged, 0, 0);
    // A second suspend in a row leaves the scratch released.
    dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(effect.scratchFrames(), 0);
}

TEST_F(PianoEffectTest, AbsurdBlockSizesGiveScratchBuffersOfASaneSize) {
    const struct {
        VstIntPtr announced;
        VstInt32 scratch;
    } cases[] = {{INT32_MAX, PianoEffect::kLargestScratchFrames},
                 {PianoEffect::kLargestScratchFrames + 1, PianoEffect::kLargestScratchFrames},
                 {0, PianoEffect::kFallbackScratchFrames},
                 {-1, PianoEffect::kFallbackScratchFrames},
                 {INT32_MIN, PianoEffect::kFallbackScratchFrames},
                 {1, 1}};
    for (const auto& c : cases) {
        dispatch(effSetBlockSize, 0, c.announced);
        dispatch(effMainsChanged, 0, 1);
        EXPECT_EQ(effect.scratchFrames(), c.scratch) << c.announced;
        EXPECT_EQ(effect.getBlockSize(), static_cast<VstInt32>(c.announced));  // the host's value stays as told
    }
}

TEST_F(PianoEffectTest, SampleRateReachesVoicesAndChorus) {
    // The rate travels in the float argument of the dispatcher.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    // Every voice must receive the new rate.
    for (int v = 0; v < SynthEngine::kVoiceCount; ++v) {
        EXPECT_EQ(effect.synthEngine().voice(v).sampleRate(), 48000.0f);
    }
    EXPECT_EQ(effect.stereoChorus().readIndex(), 557);  // trunc(48000 / 44100 * 512)
}

TEST_F(PianoEffectTest, UnusableSampleRatesKeepTheCurrentOne) {
    // Zero, negative, NaN and infinite rates are each rejected, so the starting 44100 Hz stays in
    // both the effect and the voices.
    for (float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_EQ(effect.getSampleRate(), 44100.0f);
        EXPECT_EQ(effect.synthEngine().voice(0).sampleRate(), 44100.0f);
    }
}

TEST_F(PianoEffectTest, OnlyDecayParametersTouchTheEnvelopes) {
    // Voice 4's decay rate before any change is the reference.
    const auto before = effect.synthEngine().voice(4).attackEnvelope().rates();
    effect.setParameter(1, 0.9f);  // "A Tone" is read while rendering
    EXPECT_EQ(effect.synthEngine().voice(4).attackEnvelope().rates().decayRate, before.decayRate);
    effect.setParameter(2, 0.5f);  // "A Decay"
    for (int v = 0; v < SynthEngine::kVoiceCount; ++v) {
        // A change to "A Decay" must reach every voice.
        EXPECT_NE(effect.synthEngine().voice(v).attackEnvelope().rates().decayRate, before.decayRate) << v;
    }
}

TEST_F(PianoEffectTest, ReselectingTheProgramRestoresTheFullMapping) {
    const auto full = effect.synthEngine().voice(0).mainEnvelope().rates();
    const float decay = effect.getParameter(8);
    effect.setParameter(8, 0.5f);
    // Writing parameter 8 back to its own value still changes the release rate, so the parameter
    // path derives rates differently from program selection.
    effect.setParameter(8, decay);  // same value, but set through the parameter path
    const auto perParameter = effect.synthEngine().voice(0).mainEnvelope().rates();
    EXPECT_NE(perParameter.releaseRate, full.releaseRate);  // 20 ms instead of 10 ms
    // Selecting program 0 again must bring back the rate the program mapping gives.
    dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(effect.synthEngine().voice(0).mainEnvelope().rates().releaseRate, full.releaseRate);
}

TEST_F(PianoEffectTest, EventsAndAudioAllocateNothing) {
    dispatch(effSetBlockSize, 0, 512);
    dispatch(effMainsChanged, 0, 1);
    // 40 events ten frames apart, from 0 to 390 inside the 512-frame block; every third is a
    // note-off, on keys 36 to 75.
    std::vector<VstMidiEvent> midi(40);
    std::vector<VstEvent*> pointers;
    for (std::size_t i = 0; i < midi.size(); ++i) {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = static_cast<VstInt32>(i * 10);
        midi[i].midiData[0] = static_cast<char>(i % 3 == 2 ? 0x80 : 0x90);
        midi[i].midiData[1] = static_cast<char>(36 + i);
        midi[i].midiData[2] = 100;
        pointers.push_back(reinterpret_cast<VstEvent*>(&midi[i]));
    }
    // Sized for the header plus one pointer per event, enough for all 40 pointers past the two the
    // declaration names.
    std::vector<unsigned char> storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(pointers.size());
    VstEvent** slots = list->events;
    for (std::size_t i = 0; i < pointers.size(); ++i) slots[i] = pointers[i];
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};

    // Counted only after all setup, so the 20 blocks of events and audio must add nothing.
    const long before = allocations.load();
    for (int block = 0; block < 20; ++block) {
        dispatch(effProcessEvents, 0, 0, list);
        effect.processReplacing(nullptr, outputs, 512);
    }
    EXPECT_EQ(allocations.load(), before);
}

}  // namespace
