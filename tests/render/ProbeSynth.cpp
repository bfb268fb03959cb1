// A small instrument whose output tells a test exactly what reached it:
// the right channel carries a one-frame marker of note / 128 at the frame of
// every note-on, the left channel a steady level for every held note that
// falls away linearly after its note-off. Keys 0 and 1 make a NaN on the left
// and an infinity on the right, as a broken plug-in would. Built in three variants: programs as
// chunks (the default), programs as parameter lists, and as an effect.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/AudioEffectX.h"
#include "tests/render/ProbeLog.h"

namespace {

// One log for the whole library, shared by every instance. probeLogOf hands it out, and each new
// instance clears it.
ProbeLog probeLog{};

constexpr VstInt32 kPrograms = 3;
constexpr VstInt32 kParams = 4;
constexpr VstInt32 kGain = 0;     // level of a held note, times 0.25
constexpr VstInt32 kRelease = 1;  // seconds a released note takes to fall silent
constexpr VstInt32 kShape = 2;    // only stored
constexpr VstInt32 kDrone = 3;    // above 0.5: a level that never stops
constexpr const char* kParamNames[kParams] = {"Gain", "Release", "Shape", "Drone"};
// Four floats, which is 16 bytes, is the size of a single-program chunk.
constexpr VstInt32 kProgramChunkSize = kParams * 4;
constexpr int kNameSize = 24;

struct Program {
    char name[kNameSize];
    float values[kParams];
};
// Three programs of 24 name bytes plus 16 value bytes: 3 × 40 = 120 bytes, the size setChunk
// requires for a bank.
constexpr VstInt32 kBankChunkSize = kPrograms * static_cast<VstInt32>(sizeof(Program));

struct Note {
    float level = 0.0f;
    float fall = 0.0f;  // level lost per frame once released
    bool held = false;
};

void record(VstInt32 opcode, VstIntPtr value) {
    // Only the first kMaxCalls calls are stored, but every call is counted, so a test can tell
    // that the log overflowed.
    if (probeLog.callCount < ProbeLog::kMaxCalls) probeLog.calls[probeLog.callCount] = {opcode, value};
    ++probeLog.callCount;
}

class ProbeSynth : public AudioEffectX {
public:
    explicit ProbeSynth(audioMasterCallback audioMaster)
        : AudioEffectX(audioMaster, kPrograms, kParams) {
        // Clearing here wipes anything an earlier instance logged, so the log describes only the
        // newest instance.
        std::memset(&probeLog, 0, sizeof probeLog);
        setNumInputs(0);
        setNumOutputs(2);
        setUniqueID(fourCharCode('P', 'r', 'b', 'e'));
#ifndef PROBE_AS_EFFECT
        isSynth(true);
#endif
#ifndef PROBE_WITHOUT_CHUNKS
        programsAreChunks(true);
#endif
        const Program factory[kPrograms] = {{"Init", {1.0f, 0.1f, 0.5f, 0.0f}},
                                            {"Soft", {0.5f, 0.2f, 0.25f, 0.0f}},
                                            {"Bright", {0.8f, 0.05f, 1.0f, 0.0f}}};
        std::memcpy(programs_, factory, sizeof programs_);
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override {
        // Every opcode is logged before it is forwarded, including ones the base class then
        // ignores.
        record(opcode, value);
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void setSampleRate(float rate) override {
        AudioEffectX::setSampleRate(rate);
        probeLog.sampleRate = rate;
    }
    void setBlockSize(VstInt32 frames) override {
        AudioEffectX::setBlockSize(frames);
        probeLog.blockSize = frames;
    }

    void setParameter(VstInt32 index, float value) override {
        // An out-of-range index is ignored. Values live in the current program, so changing
        // programs changes what getParameter returns.
        if (index >= 0 && index < kParams) current().values[index] = value;
    }
    float getParameter(VstInt32 index) override {
        return index >= 0 && index < kParams ? current().values[index] : 0.0f;
    }
    void getParameterName(VstInt32 index, char* text) override {
        std::strcpy(text, index >= 0 && index < kParams ? kParamNames[index] : "");
    }
    void setProgram(VstInt32 program) override {
        // An out-of-range program leaves curProgram unchanged.
        if (program >= 0 && program < kPrograms) curProgram = program;
    }
    void setProgramName(char* name) override { std::strncpy(current().name, name, kNameSize - 1); }
    void getProgramName(char* name) override { std::strcpy(name, current().name); }
    bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
        if (index < 0 || index >= kPrograms) return false;
        std::strcpy(text, programs_[index].name);
        return true;
    }

    VstInt32 getChunk(void** data, bool isPreset) override {
        *data = isPreset ? static_cast<void*>(current().values) : static_cast<void*>(programs_);
        return isPreset ? kProgramChunkSize : kBankChunkSize;
    }
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
        // The size must match exactly; any other size changes nothing and returns 0. A preset
        // chunk replaces values only and keeps the name.
        if (isPreset && byteSize == kProgramChunkSize) {
            std::memcpy(current().values, data, kProgramChunkSize);
        } else if (!isPreset && byteSize == kBankChunkSize) {
            std::memcpy(programs_, data, kBankChunkSize);
        } else {
            return 0;
        }
        return byteSize;
    }

    VstInt32 processEvents(VstEvents* events) override {
        for (VstInt32 i = 0; i < events->numEvents; ++i) take(*events->events[i]);
        return 1;
    }

    void processReplacing(float**, float** outputs, VstInt32 frames) override {
        holdWhileTheTestAsks();
        // The block length is logged as the value of a call under kProbeProcessCall.
        record(kProbeProcessCall, frames);
        // This runs before processCalls is incremented, so the first block reports into slot 0.
        askHost();
        ++probeLog.processCalls;
        probeLog.framesProcessed += frames;
        for (VstInt32 frame = 0; frame < frames; ++frame) {
            // The left channel is filled frame by frame; the right starts at zero and receives
            // only the markers.
            outputs[0][frame] = nextLevel();
            outputs[1][frame] = 0.0f;
        }
        // Markers come from events delivered before this block and are cleared afterwards, so each
        // marker appears in exactly one block.
        for (int i = 0; i < pendingCount_; ++i) placeMarker(pending_[i], outputs);
        pendingCount_ = 0;
    }

private:
    // With PROBE_HOLD_UNTIL naming a file, the first block waits until that
    // file exists, so that a test can act while a render is surely under way.
    static void holdWhileTheTestAsks() {
        // The flag is static, so the wait happens once per loaded library, not once per instance.
        static bool held = false;
        const char* until = std::getenv("PROBE_HOLD_UNTIL");
        if (held || !until) return;
        held = true;
        while (::access(until, F_OK) != 0) ::usleep(1000);
    }

    struct Pending {
        VstInt32 frame;
        uint8_t note;
    };

    Program& current() { return programs_[curProgram]; }

    void askHost() {
        // Reports stop after kMaxReports blocks. When the host returns no time info, -1 is
        // recorded instead.
        if (probeLog.processCalls >= ProbeLog::kMaxReports) return;
        const VstTimeInfo* time = getTimeInfo(0);
        probeLog.reportedPositions[probeLog.processCalls] = time ? time->samplePos : -1.0;
        probeLog.reportedTimeRate = time ? time->sampleRate : -1.0;
        probeLog.reportedRate = callHost(audioMasterGetSampleRate);
        probeLog.reportedBlockSize = callHost(audioMasterGetBlockSize);
    }

    void take(const VstEvent& event) {
        if (probeLog.eventCount < ProbeLog::kMaxEvents) {
            ProbeEvent& logged = probeLog.events[probeLog.eventCount];
            // Each event records how many blocks had been processed when it arrived; MIDI events
            // keep their three bytes and sysex events only their size.
            logged = {probeLog.processCalls, event.type, event.deltaFrames, {0, 0, 0}, 0};
            if (event.type == kVstMidiType) {
                std::memcpy(logged.bytes, reinterpret_cast<const VstMidiEvent&>(event).midiData, 3);
            } else if (event.type == kVstSysExType) {
                logged.sysexSize = reinterpret_cast<const VstMidiSysexEvent&>(event).dumpBytes;
            }
        }
        ++probeLog.eventCount;
        if (event.type == kVstMidiType) takeMidi(reinterpret_cast<const VstMidiEvent&>(event));
    }

    // Notes change at the start of the block; only the markers sit at their frames.
    void takeMidi(const VstMidiEvent& event) {
        // Masking off the channel makes every channel drive the same notes; masking the key keeps
        // it within notes_' 128 entries.
        const auto status = static_cast<uint8_t>(event.midiData[0] & 0xF0);
        const auto key = static_cast<uint8_t>(event.midiData[1] & 0x7F);
        const auto velocity = static_cast<uint8_t>(event.midiData[2] & 0x7F);
        if (status == 0x90 && velocity > 0) {
            // Example: the "Init" program (gain 1) and velocity 127 give 0.25; velocity 100 gives
            // about 0.197.
            notes_[key] = {current().values[kGain] * 0.25f * static_cast<float>(velocity) / 127.0f, 0.0f, true};
            if (pendingCount_ < kMaxPending) pending_[pendingCount_++] = {event.deltaFrames, key};
        } else if (status == 0x80 || status == 0x90) {
            const float frames = std::max(current().values[kRelease] * sampleRate, 1.0f);
            notes_[key].held = false;
            notes_[key].fall = notes_[key].level / frames;
        } else if (status == 0xB0 && event.midiData[1] == 123) {
            // All-notes-off silences every note at once, with no release.
            for (Note& note : notes_) note = Note{};
        }
    }

    float nextLevel() {
        // A drone above 0.5 adds a constant 0.1. Held notes keep their level, released ones fall
        // until they reach 0, and the left output is the sum over all 128 keys.
        float sum = current().values[kDrone] > 0.5f ? 0.1f : 0.0f;
        for (Note& note : notes_) {
            if (!note.held) note.level = std::max(note.level - note.fall, 0.0f);
            sum += note.level;
        }
        return sum;
    }

    void placeMarker(const Pending& pending, float** outputs) {
        // Example: key 64 adds 0.5 at its frame. Key 0 adds nothing here but puts a NaN on the
        // left, and key 1's marker is overwritten by infinity.
        outputs[1][pending.frame] += static_cast<float>(pending.note) / 128.0f;
        if (pending.note == 0) outputs[0][pending.frame] = std::numeric_limits<float>::quiet_NaN();
        if (pending.note == 1) outputs[1][pending.frame] = std::numeric_limits<float>::infinity();
    }

    static constexpr int kMaxPending = 256;
    Program programs_[kPrograms];
    Note notes_[128];
    Pending pending_[kMaxPending];
    int pendingCount_ = 0;
};

}  // namespace

// Each call makes a new instance, which clears the shared log.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new ProbeSynth(audioMaster); }

// The log is exported so a test that loads the library can read it through this symbol.
VST_EXPORT ProbeLog* probeLogOf() { return &probeLog; }
