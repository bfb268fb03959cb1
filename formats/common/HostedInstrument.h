// One instrument, driven the way a VST 2.4 host drives the plug-in library:
// the same dispatcher requests, event lists and audio calls. Every format
// adapter owns one of these, so each format plays the bits the VST 2.4 build
// plays for the same events at the same frames.
//
// Threads: construction, configure, activate/deactivate, programs, state and
// the editor belong to the format's main thread; addMidi and render to its
// audio thread; setParameter to either, as in VST 2.4. Nothing on the audio
// path allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioEffectX.h"
#include "host/MidiEventList.h"
#include "host/VstAbi.h"

namespace formats {

// What the instrument tells its host, passed on to the format's own host.
class InstrumentListener {
public:
    virtual ~InstrumentListener() = default;
    // The user moved a control on the panel; the instrument already holds the value.
    virtual void parameterEdited(int32_t index, float value) = 0;
};

class HostedInstrument {
public:
    static constexpr int32_t kParameterCount = 12;
    static constexpr int32_t kProgramCount = 8;

    // A suspended instrument at this rate, announced blocks of at most
    // maxBlockFrames (values below 1 announce a block of 1 frame).
    HostedInstrument(double sampleRate, int32_t maxBlockFrames);
    ~HostedInstrument();
    HostedInstrument(const HostedInstrument&) = delete;
    HostedInstrument& operator=(const HostedInstrument&) = delete;

    void setListener(InstrumentListener* listener) { listener_ = listener; }

    // Configuration, while not rendering. A change of rate or block size
    // suspends and resumes around itself when the instrument is active.
    void configure(double sampleRate, int32_t maxBlockFrames);
    void activate();
    void deactivate();
    bool active() const { return active_; }

    // The audio path: events for the next render, with frame offsets from its
    // first frame, then the render itself. Events at or past the block's end
    // sound on its last frame; a render of no frames keeps them for the next.
    bool addMidi(int32_t frame, const uint8_t* bytes, std::size_t size);
    void render(float* left, float* right, int32_t frames);

    // Parameters, 0 to 11, values 0 to 1.
    void setParameter(int32_t index, float value);
    float parameter(int32_t index) const;
    std::string parameterName(int32_t index) const;
    std::string parameterText(int32_t index) const;  // the value as the panel would say it
    // A fresh instrument's values: those of the first factory program.
    static float defaultValue(int32_t index);

    // Programs.
    int32_t program() const;
    void setProgram(int32_t program);
    std::string programName(int32_t program) const;

    // The whole state (see InstrumentState); a stream that is not a state of
    // this instrument is refused and changes nothing.
    std::vector<uint8_t> saveState();
    bool loadState(const uint8_t* data, std::size_t size);

    // The panel, in a native parent window (an X11 window id or an HWND).
    bool hasEditor() const;
    bool editorSize(int32_t& width, int32_t& height) const;
    bool openEditor(void* parent);
    void closeEditor();
    void idleEditor();
    bool editorOpen() const { return editorOpen_; }

    // The instrument itself, for what the adapters need beyond the above.
    AudioEffectX& effect() { return *effect_; }

private:
    static VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    std::unique_ptr<AudioEffectX> effect_;
    MidiEventList events_;
    InstrumentListener* listener_ = nullptr;
    double sampleRate_;
    int32_t maxBlockFrames_;
    bool active_ = false;
    bool editorOpen_ = false;
};

}  // namespace formats
