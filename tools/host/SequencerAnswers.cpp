/*
 * Answers the plug-in's host queries about time, audio settings and host identity from fields set
 * by the constructor and setAudioSettings. Any other opcode yields no answer, so the caller must
 * supply one.
 */
#include "tools/host/SequencerAnswers.h"

#include "host/TextCopy.h"

namespace vsthost {

namespace {

// Writes at most kVstMaxVendorStrLen through copyText and answers 1, or answers 0 when the plug-in
// passed no buffer.
VstIntPtr copyHostText(void* destination, const std::string& text) {
    if (!destination) return 0;
    copyText(static_cast<char*>(destination), text.c_str(), kVstMaxVendorStrLen);
    return 1;
}

}  // namespace

SequencerAnswers::SequencerAnswers(std::string vendor, std::string product, VstIntPtr vendorVersion)
    : vendor_(std::move(vendor)),
      product_(std::move(product)),
      vendorVersion_(vendorVersion) {}

void SequencerAnswers::setAudioSettings(double sampleRate, VstInt32 blockSize) {
    // Resets every time field, so afterwards only the sample rate carries a value.
    timeInfo_ = VstTimeInfo{};
    timeInfo_.sampleRate = sampleRate;
    blockSize_ = blockSize;
}

std::optional<VstIntPtr> SequencerAnswers::answer(const HostRequest& request) {
    switch (request.opcode) {
        case audioMasterGetTime:
            // The plug-in receives a pointer into this object, so the pointer is only good while
            // the object lives.
            return reinterpret_cast<VstIntPtr>(&timeInfo_);
        case audioMasterGetSampleRate:
            // The integer cast drops any fraction: a rate of 44100.7 answers 44100.
            return static_cast<VstIntPtr>(timeInfo_.sampleRate);
        case audioMasterGetBlockSize:
            return blockSize_;
        case audioMasterGetVendorString:
            return copyHostText(request.ptr, vendor_);
        case audioMasterGetProductString:
            return copyHostText(request.ptr, product_);
        case audioMasterGetVendorVersion:
            return vendorVersion_;
        default:
            return std::nullopt;
    }
}

}  // namespace vsthost
