// A small instrument that keeps the VST 2.4 contract but makes every choice a
// strict validator dislikes, built once as it is and once for each fault
// below, with one FAULT_* name defined. The validator must find no failure in
// the plain build (only warnings), and a failure of the matching check in each
// faulty one.
//
// Its choices: parameters are stored exactly as written, NaN and values
// outside 0..1 included; the chunk is the raw parameter values, and any chunk
// of that size is taken as it is; a released note fades through denormal
// numbers to zero; NaN in a parameter makes NaN output.
//
// The faults, each one a host would suffer from:
//   FAULT_OUTPUT_LEFT_UNWRITTEN      announces three outputs, writes two
//   FAULT_CHUNK_FLAG_WITHOUT_CHUNKS  claims chunks, gives none
//   FAULT_CHUNK_DOES_NOT_RESTORE     takes a chunk but keeps its own state
//   FAULT_CAN_DO_EVERYTHING          answers yes to any capability
//   FAULT_MIDI_ONLY_AT_FIRST_RESUME  asks for MIDI at its first resume only
//   FAULT_UNTERMINATED_PROGRAM_NAME  fills the name field without a zero
//   FAULT_WRITES_PAST_FRAMES         writes one frame past the block
//   FAULT_NAN_FROM_PLAYABLE_VALUE    NaN output with parameter 0 above 0.9
//   FAULT_ALLOCATES_WHILE_RENDERING  a vector and a lock in every block
//   FAULT_CRASH_ON_SECOND_EDIT_CLOSE aborts on a second effEditClose
//   FAULT_IGNORES_EVENT_OFFSETS      starts every note at the block's start
//   FAULT_HANGS_ON_CAN_DO            never answers canDo "bypass"
//   FAULT_LONG_PARAMETER_NAME        a parameter name longer than its field
//   FAULT_WRITES_AT_ZERO_FRAMES      a call of zero frames still writes one
//   FAULT_HALF_OF_LONG_BLOCKS        blocks above 4096 frames half unwritten
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/AudioEffectX.h"

namespace {

constexpr VstInt32 kParams = 2;
constexpr float kLevel = 0.25f;
constexpr float kFade = 0.5f;  // per frame: reaches zero through the denormals

#ifdef FAULT_OUTPUT_LEFT_UNWRITTEN
constexpr VstInt32 kOutputs = 3;
#else
constexpr VstInt32 kOutputs = 2;
#endif

class FaultyInstrument : public AudioEffectX {
public:
    explicit FaultyInstrument(audioMasterCallback audioMaster)
        : AudioEffectX(audioMaster, 1, kParams) {
        setNumInputs(0);
        setNumOutputs(kOutputs);
        isSynth(true);
        canProcessReplacing(true);
        programsAreChunks(true);
        setUniqueID(fourCharCode('F', 'l', 't', 'y'));
#ifdef FAULT_CRASH_ON_SECOND_EDIT_CLOSE
        cEffect.flags |= effFlagsHasEditor;
#endif
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override {
#ifdef FAULT_CRASH_ON_SECOND_EDIT_CLOSE
        if (opcode == effEditClose && ++editCloses_ == 2) std::abort();
#endif
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void resume() override {
        ++resumes_;
#ifdef FAULT_MIDI_ONLY_AT_FIRST_RESUME
        if (resumes_ > 1) return;
#endif
        wantEvents(1);
    }

    void setParameter(VstInt32 index, float value) override {
        if (index >= 0 && index < kParams) parameters_[index].store(value, std::memory_order_relaxed);
    }
    float getParameter(VstInt32 index) override {
        return index >= 0 && index < kParams ? parameters_[index].load(std::memory_order_relaxed) : 0.0f;
    }
    void getParameterName(VstInt32 index, char* text) override {
#ifdef FAULT_LONG_PARAMETER_NAME
        (void)index;
        std::strcpy(text, "A name far too long");
#else
        std::strcpy(text, index == 0 ? "Colour" : "Gain");
#endif
    }

    void getProgramName(char* name) override {
#ifdef FAULT_UNTERMINATED_PROGRAM_NAME
        std::memset(name, 'n', kVstMaxProgNameLen + 1);
#else
        std::strcpy(name, "Plain");
#endif
    }
    bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
        if (index != 0) return false;
        getProgramName(text);
        return true;
    }

    VstInt32 getChunk(void** data, bool) override {
#ifdef FAULT_CHUNK_FLAG_WITHOUT_CHUNKS
        *data = nullptr;
        return 0;
#else
        for (VstInt32 i = 0; i < kParams; ++i) chunk_[i] = getParameter(i);
        *data = chunk_;
        return sizeof chunk_;
#endif
    }
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool) override {
        if (!data || byteSize != static_cast<VstInt32>(sizeof chunk_)) return 0;
#ifndef FAULT_CHUNK_DOES_NOT_RESTORE
        std::memcpy(chunk_, data, sizeof chunk_);
        for (VstInt32 i = 0; i < kParams; ++i) setParameter(i, chunk_[i]);
#endif
        return 1;
    }

    VstInt32 canDo(char* text) override {
#ifdef FAULT_CAN_DO_EVERYTHING
        (void)text;
        return 1;
#else
#ifdef FAULT_HANGS_ON_CAN_DO
        while (std::strcmp(text, "bypass") == 0) ::pause();
#endif
        const bool midi = std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0;
        return midi ? 1 : -1;
#endif
    }

    VstInt32 processEvents(VstEvents* events) override {
        for (VstInt32 i = 0; i < events->numEvents && pendingCount_ < kMostPending; ++i) {
            const VstEvent* event = events->events[i];
            if (event->type != kVstMidiType) continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            const int kind = midi->midiData[0] & 0xF0;
            const bool noteOn = kind == 0x90 && midi->midiData[2] != 0;
            const bool noteOff = kind == 0x80 || (kind == 0x90 && midi->midiData[2] == 0);
            const bool allNotesOff = kind == 0xB0 && (midi->midiData[1] == 123 || midi->midiData[1] == 120);
            if (!noteOn && !noteOff && !allNotesOff) continue;
#ifdef FAULT_IGNORES_EVENT_OFFSETS
            const VstInt32 offset = 0;
#else
            const VstInt32 offset = event->deltaFrames;
#endif
            pending_[pendingCount_++] = {offset, noteOn};
        }
        return 1;
    }

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override {
        (void)inputs;
#ifdef FAULT_ALLOCATES_WHILE_RENDERING
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<float> scratch(16, 0.0f);
        level_ += scratch[0];
#endif
#ifdef FAULT_WRITES_AT_ZERO_FRAMES
        if (sampleFrames <= 0) outputs[0][0] = 0.0f;
#endif
#ifdef FAULT_HALF_OF_LONG_BLOCKS
        if (sampleFrames > 4096) sampleFrames /= 2;
#endif
        const float gain = 0.5f + 0.5f * getParameter(1);
#ifdef FAULT_NAN_FROM_PLAYABLE_VALUE
        const float colour = getParameter(0) > 0.9f ? std::nanf("") : 1.0f;
#else
        const float colour = 1.0f;
#endif
        for (VstInt32 frame = 0; frame < sampleFrames; ++frame) {
            applyEventsAt(frame);
            level_ = held_ ? kLevel : level_ * kFade;
            const float sample = level_ == 0.0f ? 0.0f : level_ * gain * colour;
            for (VstInt32 channel = 0; channel < 2; ++channel) outputs[channel][frame] = sample;
        }
        // Offsets past the block take effect at its end.
        for (int i = 0; i < pendingCount_; ++i) {
            if (pending_[i].offset >= sampleFrames) held_ = pending_[i].noteOn;
        }
        pendingCount_ = 0;
#ifdef FAULT_WRITES_PAST_FRAMES
        if (sampleFrames > 0) outputs[1][sampleFrames] = 0.0f;
#endif
    }

private:
    struct Pending {
        VstInt32 offset;
        bool noteOn;
    };
    static constexpr int kMostPending = 256;

    void applyEventsAt(VstInt32 frame) {
        for (int i = 0; i < pendingCount_; ++i) {
            if (pending_[i].offset == frame || (frame == 0 && pending_[i].offset < 0)) held_ = pending_[i].noteOn;
        }
    }

    // Written by the user-interface thread while the audio thread reads them.
    std::atomic<float> parameters_[kParams] = {};
    float chunk_[kParams] = {};
    Pending pending_[kMostPending] = {};
    int pendingCount_ = 0;
    bool held_ = false;
    float level_ = 0.0f;
    int resumes_ = 0;
    int editCloses_ = 0;
    std::mutex mutex_;
};

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new FaultyInstrument(audioMaster); }
