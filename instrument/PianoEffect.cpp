#include "instrument/PianoEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/FloatModeGuard.h"
#include "host/TextCopy.h"
#include "instrument/NoteFrequencyTable.h"
#include "panel/PianoEditor.h"

namespace {

// The instrument plays without its panel, so an editor that cannot be made
// leaves the instance without one rather than failing it.
PianoEditor* createEditor(AudioEffect* effect) {
    try {
        return new PianoEditor(effect);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The only editor this instrument ever attaches is its panel.
PianoEditor* panelOf(AEffEditor* editor) { return static_cast<PianoEditor*>(editor); }

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    // Without any of its parts the instrument cannot work, so a failed
    // allocation anywhere in construction means no instance at all.
    try {
        return new PianoEffect(audioMaster);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PianoEffect::PianoEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    setNumInputs(0);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    isSynth(true);
    programsAreChunks(true);

    bank_ = std::make_unique<ProgramBank>();
    engine_ = std::make_unique<SynthEngine>();
    chorus_ = std::make_unique<StereoChorus>();
    scratchA_.reset();
    scratchB_.reset();

    // The record announces the editor exactly when it exists.
    setEditor(createEditor(this));

    curProgram = 0;
    loadLiveValues();
    refreshVoices();
    syncAllControls();
    fillNoteFrequencyTable();
}

PianoEffect::~PianoEffect() {
    scratchA_.reset();
    scratchB_.reset();
    engine_.reset();
    bank_.reset();
    chorus_.reset();
    // The base destructor destroys the editor last.
}

bool PianoEffect::getEffectName(char* name) {
    copyText(name, "Orrelune", kVstMaxEffectNameLen);
    return true;
}

bool PianoEffect::getProductString(char* text) {
    copyText(text, "QV's Orrelune", kVstMaxProductStrLen);
    return true;
}

bool PianoEffect::getVendorString(char* text) {
    copyText(text, "Quorvel", kVstMaxVendorStrLen);
    return true;
}

VstInt32 PianoEffect::canDo(char* text) {
    static const char* const kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"};
    for (const char* capability : kCapabilities) {
        if (std::strcmp(text, capability) == 0) {
            return 1;
        }
    }
    return -1;
}

void PianoEffect::suspend() {
    // Only the buffers go: voices, queued events and the chorus keep their state.
    scratchA_.reset();
    scratchB_.reset();
    scratchCapacity_ = 0;
}

void PianoEffect::resume() {
    // A second resume without a suspend replaces the buffers, so they always
    // follow the block size announced last.
    suspend();
    const VstInt32 frames =
        blockSize < 1 ? kFallbackScratchFrames : std::min<VstInt32>(blockSize, kLargestScratchFrames);
    const std::size_t floats = 2 * static_cast<std::size_t>(frames);
    scratchA_.reset(new (std::nothrow) float[floats]());
    scratchB_.reset(new (std::nothrow) float[floats]());
    if (scratchA_ && scratchB_) {
        scratchCapacity_ = frames;
    } else {
        // A block size too large to allocate leaves the instance silent rather
        // than failing the host's call.
        scratchA_.reset();
        scratchB_.reset();
    }
    wantEvents(1);
}

void PianoEffect::setSampleRate(float rate) {
    // A rate of zero, below zero or not a number would turn note steps and
    // envelope rates into infinities; such a request keeps the current rate.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        return;
    }
    AudioEffectX::setSampleRate(rate);
    for (int voice = 0; voice < SynthEngine::kVoiceCount; ++voice) {
        engine_->voice(voice).setSampleRate(rate);
    }
    chorus_->setSampleRate(rate);
}

void PianoEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    (void)inputs;
    if (!outputs || !outputs[0] || !outputs[1] || sampleFrames <= 0) {
        return;
    }
    float* left = outputs[0];
    float* right = outputs[1];
    if (scratchCapacity_ == 0) {
        // Suspended: there is nothing to render with, so the host hears silence.
        std::fill_n(left, sampleFrames, 0.0f);
        std::fill_n(right, sampleFrames, 0.0f);
        return;
    }
    renderBlock(left, right, sampleFrames);
}

void PianoEffect::renderBlock(float* left, float* right, VstInt32 frames) {
    const FloatModeGuard floatMode;  // the chorus tails need it too
    std::fill_n(left, frames, 0.0f);
    engine_->render(scratchA_.get(), scratchB_.get(), scratchCapacity_, left, frames);
    std::copy_n(left, frames, right);
    // "Chorus" is read once per block: a change during the block is heard from the next.
    chorus_->process(left, right, frames, engine_->parameters().get(kChorus));
}

// Without an editor every editor step is skipped.
void PianoEffect::syncControl(VstInt32 index, float value) {
    if (PianoEditor* panel = panelOf(getEditor())) panel->syncControl(index, value);
}

void PianoEffect::syncAllControls() {
    if (PianoEditor* panel = panelOf(getEditor())) panel->syncAllControls();
}

void PianoEffect::redrawDirtyControls() {
    if (PianoEditor* panel = panelOf(getEditor())) panel->redrawDirtyControls();
}
