#include "formats/common/HostedInstrument.h"

#include <algorithm>
#include <array>

#include "formats/common/InstrumentState.h"
#include "instrument/PianoEffect.h"
#include "instrument/ProgramBank.h"

namespace formats {

namespace {

// The VST version a host of version 2.4 reports; the instrument refuses to
// exist for a host that answers 0.
constexpr VstIntPtr kHostVstVersion = 2400;
// Texts the dispatcher fills: parameter texts take 8 characters and program
// names 24, plus a zero; a little room to spare costs nothing.
constexpr std::size_t kTextBuffer = 64;

int32_t sensibleBlock(int32_t frames) { return std::max<int32_t>(frames, 1); }

}  // namespace

HostedInstrument::HostedInstrument(double sampleRate, int32_t maxBlockFrames)
    : effect_(std::make_unique<PianoEffect>(&HostedInstrument::hostCallback)),
      sampleRate_(sampleRate),
      maxBlockFrames_(sensibleBlock(maxBlockFrames)) {
    // The record's user field belongs to the host: it leads the callback back here.
    effect_->getAeffect()->user = this;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    dispatch(effSetBlockSize, 0, maxBlockFrames_);
}

HostedInstrument::~HostedInstrument() {
    closeEditor();
    deactivate();
    dispatch(effClose);
    // effClose through the record would delete the instance; the unique
    // pointer does that here instead, after the same close request.
}

VstIntPtr HostedInstrument::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
    return effect_->dispatcher(opcode, index, value, ptr, opt);
}

VstIntPtr VSTCALLBACK HostedInstrument::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                     void* ptr, float opt) {
    (void)value;
    (void)ptr;
    if (opcode == audioMasterVersion) return kHostVstVersion;
    auto* self = effect ? static_cast<HostedInstrument*>(effect->user) : nullptr;
    if (!self) return 0;  // a request from inside the constructor
    switch (opcode) {
        case audioMasterAutomate:
            if (self->listener_) self->listener_->parameterEdited(index, opt);
            return 1;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(self->sampleRate_);
        case audioMasterGetBlockSize:
            return self->maxBlockFrames_;
        default:
            return 0;
    }
}

void HostedInstrument::configure(double sampleRate, int32_t maxBlockFrames) {
    maxBlockFrames = sensibleBlock(maxBlockFrames);
    if (sampleRate == sampleRate_ && maxBlockFrames == maxBlockFrames_) return;
    const bool wasActive = active_;
    deactivate();
    sampleRate_ = sampleRate;
    maxBlockFrames_ = maxBlockFrames;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    dispatch(effSetBlockSize, 0, maxBlockFrames_);
    if (wasActive) activate();
}

void HostedInstrument::activate() {
    if (active_) return;
    dispatch(effMainsChanged, 0, 1);
    active_ = true;
}

void HostedInstrument::deactivate() {
    if (!active_) return;
    dispatch(effMainsChanged, 0, 0);
    active_ = false;
}

bool HostedInstrument::addMidi(int32_t frame, const uint8_t* bytes, std::size_t size) {
    return events_.add(frame, bytes, size);
}

void HostedInstrument::render(float* left, float* right, int32_t frames) {
    if (frames <= 0) return;
    if (!events_.empty()) {
        events_.limitOffsets(frames);
        dispatch(effProcessEvents, 0, 0, events_.events());
        events_.clear();
    }
    float* outputs[2] = {left, right};
    effect_->processReplacing(nullptr, outputs, frames);
}

void HostedInstrument::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParameterCount) return;
    effect_->setParameter(index, value);
}

float HostedInstrument::parameter(int32_t index) const {
    if (index < 0 || index >= kParameterCount) return 0.0f;
    return effect_->getParameter(index);
}

std::string HostedInstrument::parameterName(int32_t index) const {
    if (index < 0 || index >= kParameterCount) return {};
    std::array<char, kTextBuffer> text{};
    dispatch(effGetParamName, index, 0, text.data());
    return text.data();
}

std::string HostedInstrument::parameterText(int32_t index) const {
    if (index < 0 || index >= kParameterCount) return {};
    std::array<char, kTextBuffer> display{};
    std::array<char, kTextBuffer> label{};
    dispatch(effGetParamDisplay, index, 0, display.data());
    dispatch(effGetParamLabel, index, 0, label.data());
    std::string text = display.data();
    if (label[0]) text += std::string(" ") + label.data();
    return text;
}

float HostedInstrument::defaultValue(int32_t index) {
    // Built once: a fresh instrument holds the first program's values.
    static const std::array<float, kParameterCount> defaults = [] {
        HostedInstrument fresh(44100.0, 1);
        std::array<float, kParameterCount> values{};
        for (int32_t i = 0; i < kParameterCount; ++i) values[static_cast<std::size_t>(i)] = fresh.parameter(i);
        return values;
    }();
    if (index < 0 || index >= kParameterCount) return 0.0f;
    return defaults[static_cast<std::size_t>(index)];
}

int32_t HostedInstrument::program() const { return static_cast<int32_t>(dispatch(effGetProgram)); }

void HostedInstrument::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    dispatch(effSetProgram, 0, program);
}

std::string HostedInstrument::programName(int32_t program) const {
    if (program < 0 || program >= kProgramCount) return {};
    std::array<char, kTextBuffer> text{};
    dispatch(effGetProgramNameIndexed, program, 0, text.data());
    return text.data();
}

std::vector<uint8_t> HostedInstrument::saveState() {
    InstrumentState state;
    state.program = program();
    void* bank = nullptr;
    // Asking for the bank first stores the live values into the current
    // program's record, as a VST 2.4 host's save does.
    const auto bankSize = dispatch(effGetChunk, 0, 0, &bank);
    if (!bank || bankSize <= 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(bank);
    state.bank.assign(bytes, bytes + bankSize);
    for (int32_t i = 0; i < kParameterCount; ++i) state.values[static_cast<std::size_t>(i)] = parameter(i);
    return state.serialize();
}

bool HostedInstrument::loadState(const uint8_t* data, std::size_t size) {
    std::optional<InstrumentState> state = InstrumentState::parse(data, size, ProgramBank::kByteSize);
    if (!state || state->program < 0 || state->program >= kProgramCount) return false;
    // Select the program first and then load the bank over it: the bank's
    // record of that program then becomes the live values, through the same
    // road a VST 2.4 host's bank load takes.
    setProgram(state->program);
    if (dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state->bank.size()), state->bank.data()) == 0) return false;
    // The live values were saved into that record; they only differ in a
    // state written by other means, and then they are what the user had.
    for (int32_t i = 0; i < kParameterCount; ++i) setParameter(i, state->values[static_cast<std::size_t>(i)]);
    return true;
}

bool HostedInstrument::hasEditor() const { return (effect_->getAeffect()->flags & effFlagsHasEditor) != 0; }

bool HostedInstrument::editorSize(int32_t& width, int32_t& height) const {
    ERect* rect = nullptr;
    if (!hasEditor() || !dispatch(effEditGetRect, 0, 0, &rect) || !rect) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

bool HostedInstrument::openEditor(void* parent) {
    if (!hasEditor() || editorOpen_ || !parent) return false;
    editorOpen_ = dispatch(effEditOpen, 0, 0, parent) != 0;
    return editorOpen_;
}

void HostedInstrument::closeEditor() {
    if (!editorOpen_) return;
    dispatch(effEditClose);
    editorOpen_ = false;
}

void HostedInstrument::idleEditor() {
    if (editorOpen_) dispatch(effEditIdle);
}

}  // namespace formats
