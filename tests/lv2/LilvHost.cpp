/*
 * Loads the LV2 bundle named by ORRELUNE_LV2_BUNDLE with lilv and drives one instance of its
 * plugin as a host would. UridMap numbers URIs in first-seen order and hands that map to the
 * plugin. LilvBundle owns the lilv world and finds the plugin by its URI. Lv2TestInstance
 * instantiates the plugin with a chosen set of features, wires the control ports to its controls
 * array, the MIDI port to an atom buffer and the outputs to two float vectors, then activates it.
 * run and play turn MIDI messages into an atom sequence per block, while saveState and
 * restoreState move control values to and from lilv state by port symbol.
 */
#include "tests/lv2/LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>

#include "formats/lv2/Lv2Identity.h"

namespace lv2test {

namespace lv2 = formats::lv2;

// Each callback's handle is this, so a copy or move of the map would leave the callbacks pointing
// at the original object.
UridMap::UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<UridMap*>(handle)->unmap(urid);
    };
}

// A linear search through the URIs seen so far; URIDs are one-based positions, so 0 is never
// handed out. The first URI gets 1, a new second URI gets 2, and a repeat gets its earlier number.
LV2_URID UridMap::map(const char* uri) {
    const auto found = std::find(uris_.begin(), uris_.end(), uri);
    if (found != uris_.end()) return static_cast<LV2_URID>(found - uris_.begin() + 1);
    uris_.emplace_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

// 0 and numbers never handed out give nullptr.
const char* UridMap::unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

LilvBundle::LilvBundle()
    : world_(lilv_world_new()) {
    // The bundle directory is loaded as a file URI ending in a slash.
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, ORRELUNE_LV2_BUNDLE "/");
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world_, lv2::kPluginUri);
    // plugin_ stays null if the bundle does not contain that URI; the instance constructor checks
    // for this.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
}

// The plugin pointer belongs to the world, so freeing the world is the only cleanup.
LilvBundle::~LilvBundle() { lilv_world_free(world_); }

Lv2TestInstance::Lv2TestInstance(LilvBundle& bundle, double sampleRate, Options options)
    : bundle_(bundle),
      midiBuffer_(kBufferFrames),
      left_(kBufferFrames),
      right_(kBufferFrames) {
    UridMap& urids = bundle.urids();
    LV2_Feature mapFeature{LV2_URID__map, urids.mapFeature()};
    LV2_Feature unmapFeature{LV2_URID__unmap, urids.unmapFeature()};
    // A feature the plugin cannot know is always in the list.
    LV2_Feature unknownFeature{"urn:orrelune-test:nothing-we-know", nullptr};
    // optionBlock_ is a member because the option entry points at its address; it is passed only
    // when maxBlockFrames is set.
    optionBlock_ = options.maxBlockFrames.value_or(0);
    LV2_Options_Option optionList[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), urids.map(LV2_ATOM__Int),
         &optionBlock_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    LV2_Feature optionsFeature{LV2_OPTIONS__options, optionList};
    // Unmap is always offered, while map and options are added only when the options ask for them.
    std::vector<const LV2_Feature*> features = {&unmapFeature, &unknownFeature};
    if (options.withUridMap) features.push_back(&mapFeature);
    if (options.maxBlockFrames) features.push_back(&optionsFeature);
    // The feature array must end with a null pointer.
    features.push_back(nullptr);
    // Without a plugin or a successful instantiation, instance_ stays null and the destructor does
    // nothing.
    if (!bundle.plugin()) return;
    instance_ = lilv_plugin_instantiate(bundle.plugin(), sampleRate, features.data());
    if (!instance_) return;
    // The host starts each control at the default the description gives.
    LilvNode* defaultKey = lilv_new_uri(bundle.world(), LILV_NS_LV2 "default");
    for (uint32_t i = 0; i < lv2::kControlPortCount; ++i) {
        LilvNode* value = lilv_port_get(bundle.plugin(), lilv_plugin_get_port_by_index(bundle.plugin(), i), defaultKey);
        // A port without a default starts at 0.
        controls[i] = value ? lilv_node_as_float(value) : 0.0f;
        lilv_node_free(value);
    }
    lilv_node_free(defaultKey);
    // Control ports take indexes 0 to kControlPortCount - 1, as in the default loop above.
    for (uint32_t i = 0; i < lv2::kControlPortCount; ++i) lilv_instance_connect_port(instance_, i, &controls[i]);
    connectMidi(true);
    lilv_instance_connect_port(instance_, lv2::kLeftOutPort, left_.data());
    lilv_instance_connect_port(instance_, lv2::kRightOutPort, right_.data());
    // Activation comes only after every port is connected.
    lilv_instance_activate(instance_);
}

Lv2TestInstance::~Lv2TestInstance() {
    if (!instance_) return;
    // Deactivated before it is freed.
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

void Lv2TestInstance::connectMidi(bool connected) {
    // Passing nullptr leaves the MIDI port unconnected for the next run.
    lilv_instance_connect_port(instance_, lv2::kMidiInPort, connected ? midiBuffer_.data() : nullptr);
}

// Builds an atom sequence: a sequence header, then for each message an event header followed by 8
// bytes holding the 3 MIDI bytes. Two messages give 16 + 2 × (16 + 8) = 64 bytes, with an atom
// size of 56, because the size leaves out the LV2_Atom header.
std::vector<uint8_t> midiSequence(UridMap& urids, const std::vector<MidiMessage>& midi) {
    std::vector<uint8_t> bytes(sizeof(LV2_Atom_Sequence));
    for (const MidiMessage& m : midi) {
        LV2_Atom_Event event{};
        event.time.frames = m.frame;
        event.body.type = urids.map(LV2_MIDI__MidiEvent);
        event.body.size = 3;
        const uint8_t message[8] = {m.status, m.data1, m.data2};  // padded to 8 bytes
        const auto* header = reinterpret_cast<const uint8_t*>(&event);
        bytes.insert(bytes.end(), header, header + sizeof event);
        bytes.insert(bytes.end(), message, message + sizeof message);
    }
    LV2_Atom_Sequence sequence{};
    sequence.atom.type = urids.map(LV2_ATOM__Sequence);
    sequence.atom.size = static_cast<uint32_t>(bytes.size() - sizeof(LV2_Atom));
    sequence.body.unit = urids.map(LV2_ATOM__frameTime);
    // The header is written last, over the zeroed placeholder, because its size is known only
    // after every event has been added.
    std::memcpy(bytes.data(), &sequence, sizeof sequence);
    return bytes;
}

void Lv2TestInstance::runWithSequence(int32_t frames, const std::vector<uint8_t>& sequence) {
    // Zeroed first so nothing from the previous block survives; the copy stops at
    // midiBuffer_.size() * 8 bytes, cutting off a longer sequence.
    std::fill(midiBuffer_.begin(), midiBuffer_.end(), 0);
    std::memcpy(midiBuffer_.data(), sequence.data(), std::min(sequence.size(), midiBuffer_.size() * 8));
    lilv_instance_run(instance_, static_cast<uint32_t>(frames));
}

void Lv2TestInstance::run(int32_t frames, const std::vector<MidiMessage>& midi) {
    runWithSequence(frames, midiSequence(bundle_.urids(), midi));
}

// Runs the piece block by block and returns interleaved left and right samples.
std::vector<float> Lv2TestInstance::play(const Performance& piece) {
    std::vector<float> out;
    std::size_t nextChange = 0;
    int32_t start = 0;
    for (int32_t frames : piece.blocks) {
        // A change takes effect at the first block starting at or after its frame: with 64-frame
        // blocks, a change at frame 100 applies from the block starting at 128. The index only
        // moves forward, so changes must be ordered by frame.
        for (; nextChange < piece.changes.size() && piece.changes[nextChange].frame <= start; ++nextChange) {
            controls[static_cast<std::size_t>(piece.changes[nextChange].index)] = piece.changes[nextChange].value;
        }
        std::vector<MidiMessage> midi;
        for (const MidiMessage& m : piece.midi) {
            // Messages inside the block move to block-relative frames: one at 130 in the block
            // starting at 128 plays at frame 2.
            if (m.frame >= start && m.frame < start + frames)
                midi.push_back({m.frame - start, m.status, m.data1, m.data2});
        }
        run(frames, midi);
        for (int32_t i = 0; i < frames; ++i) {
            out.push_back(left_[static_cast<std::size_t>(i)]);
            out.push_back(right_[static_cast<std::size_t>(i)]);
        }
        start += frames;
    }
    return out;
}

namespace {

// Carries what the C callbacks need through lilv's void pointer.
struct PortAccess {
    LilvBundle* bundle;
    std::array<float, 12>* controls;
};

// Looks a port up by symbol; an unknown symbol or a port past the controls gives -1.
int32_t controlIndex(LilvBundle& bundle, const char* symbol) {
    LilvNode* node = lilv_new_string(bundle.world(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(bundle.plugin(), node);
    lilv_node_free(node);
    if (!port) return -1;
    const uint32_t index = lilv_port_get_index(bundle.plugin(), port);
    return index < lv2::kControlPortCount ? static_cast<int32_t>(index) : -1;
}

}  // namespace

LilvState* Lv2TestInstance::saveState() {
    PortAccess access{&bundle_, &controls};
    // A lambda without captures converts to the plain function pointer lilv expects; each control
    // is reported as a float, and other symbols get nullptr so lilv skips them.
    auto portValue = [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void* {
        auto* ports = static_cast<PortAccess*>(data);
        const int32_t index = controlIndex(*ports->bundle, symbol);
        if (index < 0) return nullptr;
        *size = sizeof(float);
        *type = ports->bundle->urids().map(LV2_ATOM__Float);
        return &(*ports->controls)[static_cast<std::size_t>(index)];
    };
    return lilv_state_new_from_instance(bundle_.plugin(), instance_, bundle_.urids().mapFeature(), nullptr, nullptr,
                                        nullptr, nullptr, portValue, &access, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        nullptr);
}

void Lv2TestInstance::restoreState(const LilvState* state) {
    PortAccess access{&bundle_, &controls};
    // Values for unknown symbols, or with a size or type other than a float atom, are dropped; the
    // others go into controls, which the plugin reads on its next run.
    auto setValue = [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
        auto* ports = static_cast<PortAccess*>(data);
        const int32_t index = controlIndex(*ports->bundle, symbol);
        if (index < 0 || size != sizeof(float) || type != ports->bundle->urids().map(LV2_ATOM__Float)) return;
        std::memcpy(&(*ports->controls)[static_cast<std::size_t>(index)], value, sizeof(float));
    };
    lilv_state_restore(state, instance_, setValue, &access, 0, nullptr);
}

}  // namespace lv2test
