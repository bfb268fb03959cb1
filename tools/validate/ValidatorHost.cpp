/*
 * Sets up the host that the validator presents to plug-ins. The language and automation state are
 * fixed answers, and answers_ supplies every other reply. The audio settings start at 44100 Hz
 * with 512-sample blocks, and the transport is always reported as playing at 120 beats per minute
 * in 4/4. The callback given to plug-ins wraps the vsthost one in a HostCallScope, so work done
 * while answering is not counted as the plug-in's realtime allocations or locks.
 */
#include "tools/validate/ValidatorHost.h"

#include "tools/validate/RealtimeWatch.h"

namespace validate {

namespace {

constexpr const char* kHostName = "vst-validate";
constexpr VstIntPtr kEnglish = 1;
constexpr VstIntPtr kAutomationOff = 1;

VstIntPtr VSTCALLBACK watchedCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt) {
    HostCallScope outsideAudioCall;
    return vsthost::Host::callback(effect, opcode, index, value, ptr, opt);
}

}  // namespace

ValidatorHost::ValidatorHost()
    : answers_(kHostName, kHostName, 1) {
    setAudioSettings(44100.0f, 512);
    // Returning a value answers an opcode here; every other opcode goes on to answers_.
    host_.setHandler([this](const vsthost::HostRequest& request) -> std::optional<VstIntPtr> {
        switch (request.opcode) {
            case audioMasterGetLanguage:
                return kEnglish;
            case audioMasterGetAutomationState:
                return kAutomationOff;
            default:
                return answers_.answer(request);
        }
    });
}

// Plug-ins get the watched wrapper, not vsthost's callback directly.
audioMasterCallback ValidatorHost::callback() { return &watchedCallback; }

void ValidatorHost::setAudioSettings(float sampleRate, VstInt32 blockSize) {
    answers_.setAudioSettings(sampleRate, blockSize);
    // A playing transport at 120 beats per minute in 4/4.
    VstTimeInfo& time = answers_.timeInfo();
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    // The transport settings are applied again on every call, so changing the sample rate or block
    // size keeps the same tempo and time signature.
    time.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid;
}

}  // namespace validate
