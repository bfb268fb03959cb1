// One instance of the LV2 plug-in: the instrument behind the ports a host
// connects. Control ports become parameter writes, the MIDI atoms of a run
// become the instrument's events at their frames, and the run renders into
// the two audio outputs, so the instrument plays what the VST 2.4 library
// plays for the same notes and values.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <cstdint>
#include <memory>

#include "formats/common/HostedInstrument.h"
#include "formats/lv2/AtomMidiReader.h"
#include "formats/lv2/ControlPortTracker.h"
#include "formats/lv2/HostFeatures.h"

namespace formats::lv2 {

class Lv2Plugin {
public:
    // Null when the host lacks a required feature (the URID map) or gives a
    // sample rate no instrument can run at.
    static std::unique_ptr<Lv2Plugin> create(double sampleRate, const LV2_Feature* const* features);

    void connectPort(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    HostedInstrument& instrument() { return instrument_; }

private:
    Lv2Plugin(double sampleRate, int32_t maxBlockFrames, const LV2_URID_Map& map);
    void applyControlPorts();
    void takeMidi(uint32_t frames);

    HostedInstrument instrument_;
    MidiUrids midiUrids_;
    LV2_URID stateKey_ = 0;
    LV2_URID chunkType_ = 0;
    ControlPortTracker controls_;
    std::array<const float*, kControlPortCount> controlPorts_{};
    const LV2_Atom_Sequence* midiIn_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
};

// The descriptor hosts find through lv2_descriptor.
const LV2_Descriptor& pluginDescriptor();

}  // namespace formats::lv2
