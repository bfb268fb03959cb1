// The player's side of the plug-in's host callback. The renderer's host
// records requests under a lock; a live player may be asked things from the
// audio thread, so its answers come from fixed data without locks or records.
#pragma once

#include "host/VstAbi.h"
#include "tools/host/SequencerAnswers.h"

namespace player {

class PlayerHost {
public:
    PlayerHost();
    ~PlayerHost();

    // The callback to hand to the plug-in's entry point. One player hosts one
    // plug-in, so the callback reaches the one PlayerHost alive.
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);

    // Only while the plug-in is suspended: the answers change under it.
    void setAudioSettings(double sampleRate, VstInt32 blockSize) { answers_.setAudioSettings(sampleRate, blockSize); }

    PlayerHost(const PlayerHost&) = delete;
    PlayerHost& operator=(const PlayerHost&) = delete;

private:
    vsthost::SequencerAnswers answers_;
};

}  // namespace player
