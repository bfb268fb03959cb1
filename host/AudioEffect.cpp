/*
 * Binds a C++ effect object to the host's C record. The constructor fills cEffect with six static
 * entry points and a pointer back to the object. Each entry point recovers the object from that
 * pointer and calls the matching virtual operation. dispatcher turns opcodes into those virtual
 * calls after checking text pointers and program ranges, and effClose also deletes the instance.
 * Calls toward the host go through callHost, which answers 0 when there is no host callback. The
 * base operations report zero or empty text.
 */
#include "host/AudioEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/TextCopy.h"

namespace {

// The record's object field is set to this in the constructor, so this cast only holds for records
// made by AudioEffect.
AudioEffect* instanceOf(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }

// The six entries of the effect record. Each finds the instance through the
// record's object field and calls the operation of the same role.

VstIntPtr VSTCALLBACK dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt) {
    AudioEffect* instance = instanceOf(effect);
    if (opcode != effClose) {
        return instance->dispatcher(opcode, index, value, ptr, opt);
    }
    // The record dies with the instance: the host must not use it after this.
    instance->dispatcher(opcode, index, value, ptr, opt);
    // The result of close is ignored and 1 is returned; deleting also deletes the editor through
    // the destructor.
    delete instance;
    return 1;
}

void VSTCALLBACK processClass(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) {
    instanceOf(effect)->process(inputs, outputs, sampleFrames);
}

void VSTCALLBACK setParameterClass(AEffect* effect, VstInt32 index, float value) {
    instanceOf(effect)->setParameter(index, value);
}

float VSTCALLBACK getParameterClass(AEffect* effect, VstInt32 index) { return instanceOf(effect)->getParameter(index); }

void VSTCALLBACK processReplacingClass(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) {
    instanceOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processDoubleReplacingClass(AEffect* effect, double** inputs, double** outputs,
                                             VstInt32 sampleFrames) {
    instanceOf(effect)->processDoubleReplacing(inputs, outputs, sampleFrames);
}

// Formats into a local buffer, then hands the host at most maxLen characters.
void writeFormatted(char* text, VstInt32 maxLen, const char* format, double value) {
    // snprintf stops at 63 characters plus the terminator, so even a very large value stays inside
    // the buffer before it is shortened to maxLen.
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, format, value);
    copyText(text, formatted, maxLen);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster),
      editor(nullptr),
      sampleRate(44100.0f),
      blockSize(1024),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0) {
    // Every field not assigned below stays zero.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // Only replacing is announced here; setEditor adds or removes the editor flag later.
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    // This back pointer is what instanceOf reads in every entry point.
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingClass;
    cEffect.processDoubleReplacing = processDoubleReplacingClass;
}

// The effect owns its editor and deletes it with itself.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
    delete editor;
    editor = newEditor;
    // The flag follows the pointer: any editor sets it, null clears it.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        // Clearing with the complement leaves every other flag bit as it was.
        cEffect.flags &= ~flag;
    }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            // Out-of-range numbers are ignored; with numPrograms 4, a value of 4 changes nothing
            // and still returns 0.
            if (value >= 0 && value < numPrograms) {
                setProgram(static_cast<VstInt32>(value));
            }
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text) getParameterName(index, text);
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            // Zero means the host is switching processing off; any other value switches it back
            // on.
            if (value == 0) {
                suspend();
            } else {
                resume();
            }
            return 0;
        case effEditGetRect:
            // This gives 1 only when there is an editor, ptr is non-null and getRect succeeds.
            return (editor && ptr) ? (editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0) : 0;
        case effEditOpen:
            // ptr carries the host's native window handle straight to the editor.
            return editor ? (editor->open(ptr) ? 1 : 0) : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effIdentify:
            return fourCharCode('N', 'v', 'E', 'f');
        case effGetChunk:
            // A nonzero index selects a preset instead of the whole bank.
            return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            // Unlike getChunk, this is called even when ptr is null.
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

void AudioEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

void AudioEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

void AudioEffect::setParameter(VstInt32 index, float value) {
    (void)index;
    (void)value;
}

float AudioEffect::getParameter(VstInt32 index) {
    (void)index;
    return 0.0f;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // The value takes effect before the host hears of it.
    setParameter(index, value);
    // The setter runs first, so the host's automation callback already sees the new value.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char* name) { (void)name; }
// Writes only a terminator, giving an empty name; the buffer must be writable.
void AudioEffect::getProgramName(char* name) { *name = 0; }

void AudioEffect::getParameterLabel(VstInt32 index, char* label) {
    (void)index;
    *label = 0;
}

void AudioEffect::getParameterDisplay(VstInt32 index, char* text) {
    (void)index;
    *text = 0;
}

void AudioEffect::getParameterName(VstInt32 index, char* text) {
    (void)index;
    *text = 0;
}

VstInt32 AudioEffect::getChunk(void** data, bool isPreset) {
    (void)data;
    (void)isPreset;
    return 0;
}

VstInt32 AudioEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    (void)data;
    (void)byteSize;
    (void)isPreset;
    return 0;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (!audioMaster) {
        return 0;
    }
    // Passing the record lets the host tell which instance is calling.
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

VstInt32 AudioEffect::getMasterVersion() {
    VstIntPtr version = callHost(audioMasterVersion);
    // A host that cannot say is taken to be the oldest one.
    return version == 0 ? 1 : static_cast<VstInt32>(version);
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

bool AudioEffect::isInputConnected(VstInt32 input) {
    // The host answers 0 for a connected pin.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

// The same query as for inputs, with value 1 asking about an output pin.
bool AudioEffect::isOutputConnected(VstInt32 output) { return callHost(audioMasterPinConnected, output, 1) == 0; }

void AudioEffect::dB2string(float value, char* text, VstInt32 maxLen) {
    // Zero or negative gain has no logarithm and shows as "-oo"; 0.5 gives 20 times log10 of 0.5,
    // about -6.02.
    if (value <= 0.0f) {
        copyText(text, "-oo", maxLen);
        return;
    }
    writeFormatted(text, maxLen, "%.2f", 20.0 * std::log10(static_cast<double>(value)));
}

void AudioEffect::Hz2string(float samples, char* text, VstInt32 maxLen) {
    // The zero guard avoids dividing by zero; otherwise 100 samples at 44100 Hz give "441.00".
    if (samples == 0.0f) {
        copyText(text, "0", maxLen);
        return;
    }
    writeFormatted(text, maxLen, "%.2f", static_cast<double>(sampleRate) / static_cast<double>(samples));
}

void AudioEffect::ms2string(float samples, char* text, VstInt32 maxLen) {
    // For example, 441 samples at 44100 Hz give "10.00".
    writeFormatted(text, maxLen, "%.2f", static_cast<double>(samples) * 1000.0 / static_cast<double>(sampleRate));
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    writeFormatted(text, maxLen, "%.2f", static_cast<double>(value));
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    // Sixteen characters hold any 32-bit value, since "-2147483648" needs eleven plus the
    // terminator.
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%d", static_cast<int>(value));
    copyText(text, formatted, maxLen);
}
