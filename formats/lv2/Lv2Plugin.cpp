/*
 * Puts one HostedInstrument behind each LV2 instance. create refuses a host without a URID map or
 * a non-positive or non-finite rate, and the constructor maps every URID the instance later
 * compares against and seeds the port tracker from the instrument's current parameters. Each run
 * applies changed control ports, queues the sequence's MIDI, then renders. Save and restore carry
 * the instrument's state as one atom:Chunk, and a successful restore reseeds the tracker. The
 * static descriptor and state interface forward each C callback to the instance behind its handle.
 */
#include "formats/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "formats/lv2/Lv2Identity.h"

namespace formats::lv2 {

std::unique_ptr<Lv2Plugin> Lv2Plugin::create(double sampleRate, const LV2_Feature* const* features) {
    const HostFeatures host = HostFeatures::read(features);
    if (!host.map) return nullptr;
    // The instrument would keep its old rate for such a request; a new
    // instance has none to keep.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return nullptr;
    // 4096 frames is announced when the host gives neither block length option.
    const int32_t maxBlock = host.maxBlockFrames.value_or(kUnannouncedBlockFrames);
    // nothrow new gives null when allocation fails, so instantiate hands the host a null handle
    // instead of throwing across the C interface.
    return std::unique_ptr<Lv2Plugin>(new (std::nothrow) Lv2Plugin(sampleRate, maxBlock, *host.map));
}

Lv2Plugin::Lv2Plugin(double sampleRate, int32_t maxBlockFrames, const LV2_URID_Map& map)
    : instrument_(sampleRate, maxBlockFrames) {
    midiUrids_.atomSequence = map.map(map.handle, LV2_ATOM__Sequence);
    midiUrids_.midiEvent = map.map(map.handle, LV2_MIDI__MidiEvent);
    midiUrids_.frameTime = map.map(map.handle, LV2_ATOM__frameTime);
    stateKey_ = map.map(map.handle, kStateKeyUri);
    chunkType_ = map.map(map.handle, LV2_ATOM__Chunk);
    // Seeding with the instrument's initial values means ports that already hold the defaults
    // cause no parameter writes on the first run.
    for (uint32_t i = 0; i < kControlPortCount; ++i) controls_.seed(i, instrument_.parameter(static_cast<int32_t>(i)));
}

// Any port index outside the fifteen is ignored; a pointer may be null until the host connects it.
void Lv2Plugin::connectPort(uint32_t port, void* data) {
    if (port < kControlPortCount) {
        controlPorts_[port] = static_cast<const float*>(data);
    } else if (port == kMidiInPort) {
        midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == kLeftOutPort) {
        left_ = static_cast<float*>(data);
    } else if (port == kRightOutPort) {
        right_ = static_cast<float*>(data);
    }
}

void Lv2Plugin::activate() { instrument_.activate(); }

void Lv2Plugin::deactivate() { instrument_.deactivate(); }

void Lv2Plugin::run(uint32_t frames) {
    // Controls are applied before the block's MIDI is queued and rendered, so this run's port
    // values are in place for the whole block.
    applyControlPorts();
    takeMidi(frames);
    // Without both outputs there is nowhere to render; the events wait.
    if (!left_ || !right_ || frames == 0) return;
    // The instrument counts frames in 32-bit signed integers; no host runs
    // blocks anywhere near that long.
    const uint32_t longest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    // For example, 3,000,000,000 frames are rendered as 2,147,483,647.
    instrument_.render(left_, right_, static_cast<int32_t>(std::min(frames, longest)));
}

void Lv2Plugin::applyControlPorts() {
    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        // An unconnected control port leaves its parameter as the instrument last had it.
        if (!controlPorts_[i]) continue;
        const float value = *controlPorts_[i];
        // The value goes to the instrument as a host's parameter write would,
        // out-of-range values included: the instrument makes them playable.
        if (controls_.changed(i, value)) instrument_.setParameter(static_cast<int32_t>(i), value);
    }
}

void Lv2Plugin::takeMidi(uint32_t frames) {
    readMidiEvents(midiIn_, midiUrids_, frames, [this](int32_t frame, const uint8_t* bytes, std::size_t size) {
        instrument_.addMidi(frame, bytes, size);
    });
}

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    const std::vector<uint8_t> state = instrument_.saveState();
    // An empty snapshot is reported as a failure instead of being stored as a zero-length chunk.
    if (state.empty()) return LV2_STATE_ERR_UNKNOWN;
    // Plain bytes in a fixed little-endian layout: any host may copy them
    // between machines.
    return store(handle, stateKey_, state.data(), state.size(), chunkType_, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    std::size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey_, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    // Only an atom:Chunk is accepted; the returned flags are not checked.
    if (type != chunkType_) return LV2_STATE_ERR_BAD_TYPE;
    // When loadState refuses the bytes, the tracker keeps the values it had.
    if (!instrument_.loadState(static_cast<const uint8_t*>(data), size)) return LV2_STATE_ERR_UNKNOWN;
    // Ports that hold the restored values then change nothing; a port the host
    // holds at another value is applied at the next run.
    for (uint32_t i = 0; i < kControlPortCount; ++i) controls_.seed(i, instrument_.parameter(static_cast<int32_t>(i)));
    return LV2_STATE_SUCCESS;
}

namespace {

Lv2Plugin* instance(LV2_Handle handle) { return static_cast<Lv2Plugin*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    // release hands ownership to the host, which gives it back through cleanup; a null result from
    // create becomes a null handle.
    return Lv2Plugin::create(rate, features).release();
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { instance(handle)->connectPort(port, data); }
void activate(LV2_Handle handle) { instance(handle)->activate(); }
void run(LV2_Handle handle, uint32_t frames) { instance(handle)->run(frames); }
void deactivate(LV2_Handle handle) { instance(handle)->deactivate(); }
void cleanup(LV2_Handle handle) { delete instance(handle); }

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                           const LV2_Feature* const*) {
    return instance(handle)->save(store, state);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                              const LV2_Feature* const*) {
    return instance(handle)->restore(retrieve, state);
}

const void* extensionData(const char* uri) {
    // Only the state interface is offered; any other URI, or a null one, gets null.
    static const LV2_State_Interface state = {saveState, restoreState};
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

}  // namespace

const LV2_Descriptor& pluginDescriptor() {
    static const LV2_Descriptor descriptor = {kPluginUri, instantiate, connectPort, activate,
                                              run,        deactivate,  cleanup,     extensionData};
    return descriptor;
}

}  // namespace formats::lv2
