// A host for the tests built on lilv, the LV2 host library real hosts use:
// it loads the built bundle, instantiates the plug-in with the features a
// host passes, and feeds its ports as a host does.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/VstPerformance.h"

namespace lv2test {

using vstperformance::firstDifference;
using vstperformance::MidiMessage;
using vstperformance::Performance;
using vstperformance::standardPerformance;

// The URID map a host provides: URIs numbered from 1 in the order first asked.
class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// The lilv world with the bundle loaded and the plug-in found.
class LilvBundle {
public:
    LilvBundle();
    ~LilvBundle();
    LilvBundle(const LilvBundle&) = delete;
    LilvBundle& operator=(const LilvBundle&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    UridMap& urids() { return urids_; }

private:
    LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
    UridMap urids_;
};

// One instance with its ports: twelve controls, a MIDI sequence buffer and
// two outputs, connected once.
class Lv2TestInstance {
public:
    struct Options {
        std::optional<int32_t> maxBlockFrames;  // given as an option when set
        bool withUridMap = true;
    };
    static constexpr int32_t kBufferFrames = 8192;

    // Check `ok()`: false when the plug-in refused to instantiate.
    Lv2TestInstance(LilvBundle& bundle, double sampleRate, Options options);
    Lv2TestInstance(LilvBundle& bundle, double sampleRate)
        : Lv2TestInstance(bundle, sampleRate, Options{}) {}
    ~Lv2TestInstance();
    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* instance() const { return instance_; }

    std::array<float, 12> controls{};  // the host's control values
    void connectMidi(bool connected);

    // One run of `frames` with these MIDI messages (frames from the run's start).
    void run(int32_t frames, const std::vector<MidiMessage>& midi = {});
    // Raw bytes of an atom sequence for the next run, copied into the port's buffer.
    void runWithSequence(int32_t frames, const std::vector<uint8_t>& sequence);
    const float* left() const { return left_.data(); }
    const float* right() const { return right_.data(); }

    // The whole piece, interleaved left/right, the way renderWithVstLibrary plays it.
    std::vector<float> play(const Performance& piece);

    // State through lilv, as a host saves it in a session and restores it.
    LilvState* saveState();
    void restoreState(const LilvState* state);

private:
    LilvBundle& bundle_;
    LilvInstance* instance_ = nullptr;
    std::vector<uint64_t> midiBuffer_;  // 8-byte aligned, as atoms are
    std::vector<float> left_, right_;
    int32_t optionBlock_ = 0;
};

// Uses the map's URIDs to write a sequence of MIDI events in frames.
std::vector<uint8_t> midiSequence(UridMap& urids, const std::vector<MidiMessage>& midi);

}  // namespace lv2test
