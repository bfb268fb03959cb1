// The built bundle loaded through lilv, as a real LV2 host loads it: it must
// play the VST 2.4 library's bits, keep its state across a session, offer the
// factory programs as presets, and survive a careless host.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "formats/common/HostedInstrument.h"
#include "formats/lv2/Lv2Identity.h"
#include "tests/lv2/LilvHost.h"

namespace lv2test {
namespace {

using formats::HostedInstrument;

// The reference: the VST 2.4 library playing `piece`.
std::vector<float> renderWithVstLibrary(const Performance& piece, float sampleRate, int32_t blockSize,
                                        const std::vector<std::pair<int32_t, float>>& setup = {}) {
    std::string error;
    return vstperformance::renderWithVstLibrary(ORRELUNE_PATH, piece, sampleRate, blockSize, setup, error);
}

class Lv2Bundle : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(bundle.plugin(), nullptr) << "no plug-in in " << ORRELUNE_LV2_BUNDLE; }

    LilvBundle bundle;
};

bool sounds(const std::vector<float>& samples) {
    for (float s : samples) {
        if (s != 0.0f) return true;
    }
    return false;
}

struct RateAndBlock {
    double rate;
    std::optional<int32_t> maxBlock;  // what the host announces, if anything
};

class Lv2PlaysLikeTheLibrary : public Lv2Bundle, public testing::WithParamInterface<RateAndBlock> {};

// The same notes, control moves and uneven blocks (zero-length runs among
// them) give the same bits as the VST 2.4 library, chorus and decay knob
// included, whether or not the host announces its longest block.
TEST_P(Lv2PlaysLikeTheLibrary, SameNotesSameControlsSameBits) {
    const auto [rate, maxBlock] = GetParam();
    Lv2TestInstance lv2(bundle, rate, {maxBlock, true});
    ASSERT_TRUE(lv2.ok());
    const Performance piece = standardPerformance();
    const std::vector<float> played = lv2.play(piece);
    const std::vector<float> reference =
        renderWithVstLibrary(piece, static_cast<float>(rate), maxBlock.value_or(formats::lv2::kUnannouncedBlockFrames));
    EXPECT_EQ(firstDifference(played, reference), "");
    EXPECT_TRUE(sounds(played));
}

std::string rateAndBlockName(const testing::TestParamInfo<RateAndBlock>& info) {
    const std::string block = info.param.maxBlock ? "max" + std::to_string(*info.param.maxBlock) : "unannounced";
    return std::to_string(static_cast<int>(info.param.rate)) + "Hz_" + block;
}

INSTANTIATE_TEST_SUITE_P(Rates, Lv2PlaysLikeTheLibrary,
                         testing::Values(RateAndBlock{44100.0, 2048}, RateAndBlock{48000.0, std::nullopt},
                                         RateAndBlock{96000.0, 1024}),
                         rateAndBlockName);

TEST_F(Lv2Bundle, PortsAreTheInstrumentsParameters) {
    HostedInstrument instrument(44100.0, 1);
    ASSERT_EQ(lilv_plugin_get_num_ports(bundle.plugin()), formats::lv2::kPortCount);
    LilvNode* defaultKey = lilv_new_uri(bundle.world(), LILV_NS_LV2 "default");
    for (uint32_t i = 0; i < formats::lv2::kControlPortCount; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin(), i);
        LilvNode* name = lilv_port_get_name(bundle.plugin(), port);
        EXPECT_EQ(lilv_node_as_string(name), instrument.parameterName(static_cast<int32_t>(i)));
        lilv_node_free(name);
        LilvNode* value = lilv_port_get(bundle.plugin(), port, defaultKey);
        ASSERT_NE(value, nullptr);
        // The mode switches keep their float values: nothing is rounded.
        EXPECT_EQ(lilv_node_as_float(value), HostedInstrument::defaultValue(static_cast<int32_t>(i))) << i;
        lilv_node_free(value);
    }
    lilv_node_free(defaultKey);
}

// A session: the host saves the state and its control values, then a new
// instance restores the state while its ports hold the saved values. The
// reopened instance plays what an instance restored from the same state plays
// (both reach the state by the same road: decays turned with a knob map their
// envelopes differently from a program load, so the instance that was saved
// is not the reference).
TEST_F(Lv2Bundle, SessionReopensWithTheSameSound) {
    Lv2TestInstance saved(bundle, 48000.0, {512, true});
    ASSERT_TRUE(saved.ok());
    saved.controls[10] = 0.4f;
    saved.controls[2] = 0.3f;
    saved.controls[11] = 0.5f;
    saved.run(100);
    LilvState* state = saved.saveState();
    ASSERT_NE(state, nullptr);
    // Through the session file's text, as a host writes and reads it.
    char* text = lilv_state_to_string(bundle.world(), bundle.urids().mapFeature(), bundle.urids().unmapFeature(), state,
                                      "urn:orrelune-test:session", nullptr);
    ASSERT_NE(text, nullptr);
    LilvState* reread = lilv_state_new_from_string(bundle.world(), bundle.urids().mapFeature(), text);
    lilv_free(text);
    ASSERT_NE(reread, nullptr);

    Lv2TestInstance reopened(bundle, 48000.0, {512, true});
    Lv2TestInstance reference(bundle, 48000.0, {512, true});
    reopened.restoreState(reread);
    reference.restoreState(state);
    EXPECT_EQ(reopened.controls, saved.controls);  // the port values came back with the state
    const Performance piece = standardPerformance();
    Performance untouched = piece;
    untouched.changes.clear();
    const auto heard = reopened.play(untouched);
    EXPECT_EQ(firstDifference(heard, reference.play(untouched)), "");
    EXPECT_TRUE(sounds(heard));
    lilv_state_free(reread);
    lilv_state_free(state);
}

// A host may save the state before a run has taken its latest control moves;
// reopening the session, it sets the ports to those values and restores the
// state. The ports win, as the host shows them: the instance plays what the
// VST 2.4 library plays after a host wrote the same values.
TEST_F(Lv2Bundle, ControlValuesNewerThanTheStateWinAfterARestore) {
    Lv2TestInstance saved(bundle, 44100.0, {1024, true});
    ASSERT_TRUE(saved.ok());
    const std::vector<std::pair<int32_t, float>> moves = {{5, 0.9f}, {10, 0.8f}, {11, 0.0f}};
    for (auto [index, value] : moves) saved.controls[static_cast<std::size_t>(index)] = value;
    LilvState* state = saved.saveState();  // no run since the moves
    ASSERT_NE(state, nullptr);
    Lv2TestInstance reopened(bundle, 44100.0, {1024, true});
    reopened.restoreState(state);
    lilv_state_free(state);
    Performance piece = standardPerformance();
    piece.changes.clear();
    EXPECT_EQ(firstDifference(reopened.play(piece), renderWithVstLibrary(piece, 44100.0f, 1024, moves)), "");
}

TEST_F(Lv2Bundle, StateOfAnotherKindIsRefusedAndChangesNothing) {
    Lv2TestInstance instance(bundle, 44100.0);
    ASSERT_TRUE(instance.ok());
    const auto* interface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.instance(), LV2_STATE__interface));
    ASSERT_NE(interface, nullptr);
    LV2_Handle handle = lilv_instance_get_handle(instance.instance());

    struct Blob {
        std::vector<uint8_t> bytes;
        uint32_t type;
    };
    static Blob blob;
    auto retrieve = [](LV2_State_Handle, uint32_t, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        *size = blob.bytes.size();
        *type = blob.type;
        *flags = LV2_STATE_IS_POD;
        return blob.bytes.empty() ? nullptr : blob.bytes.data();
    };
    HostedInstrument model(44100.0, 1);
    model.setProgram(5);
    const std::vector<uint8_t> good = model.saveState();
    const uint32_t chunk = bundle.urids().map(LV2_ATOM__Chunk);
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t type;
        LV2_State_Status expected;
    } cases[] = {
        {good, bundle.urids().map(LV2_ATOM__String), LV2_STATE_ERR_BAD_TYPE},
        {{good.begin(), good.end() - 1}, chunk, LV2_STATE_ERR_UNKNOWN},
        {std::vector<uint8_t>(good.size(), 0xAB), chunk, LV2_STATE_ERR_UNKNOWN},
        {{}, chunk, LV2_STATE_ERR_NO_PROPERTY},
    };
    const std::vector<MidiMessage> note = {{0, 0x90, 64, 100}};
    Lv2TestInstance untouched(bundle, 44100.0);
    for (const auto& c : cases) {
        blob = {c.bytes, c.type};
        EXPECT_EQ(interface->restore(handle, retrieve, nullptr, 0, nullptr), c.expected);
    }
    instance.run(512, note);
    untouched.run(512, note);
    EXPECT_EQ(firstDifference({instance.left(), instance.left() + 512}, {untouched.left(), untouched.left() + 512}),
              "");
    // The good blob is taken: program 5 now plays.
    blob = {good, chunk};
    EXPECT_EQ(interface->restore(handle, retrieve, nullptr, 0, nullptr), LV2_STATE_SUCCESS);
    instance.run(512, note);
    untouched.run(512, note);
    EXPECT_NE(firstDifference({instance.left(), instance.left() + 512}, {untouched.left(), untouched.left() + 512}),
              "");
}

// Hosts list the presets by name; loading one sets the controls to the
// program's values, and the sound is what the VST 2.4 library plays after a
// host wrote the same values.
TEST_F(Lv2Bundle, FactoryProgramsArePresetsByName) {
    LilvNode* presetClass = lilv_new_uri(bundle.world(), LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(bundle.world(), LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(bundle.plugin(), presetClass);
    std::map<std::string, std::string> byName;  // name to preset URI
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(bundle.world(), preset);
        LilvNode* name = lilv_world_get(bundle.world(), preset, label, nullptr);
        if (name) byName[lilv_node_as_string(name)] = lilv_node_as_uri(preset);
        lilv_node_free(name);
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);

    HostedInstrument instrument(44100.0, 1);
    ASSERT_EQ(byName.size(), static_cast<std::size_t>(HostedInstrument::kProgramCount));
    for (int32_t p = 0; p < HostedInstrument::kProgramCount; ++p) {
        instrument.setProgram(p);
        const std::string name = instrument.programName(p);
        ASSERT_EQ(byName.count(name), 1u) << name;
        LilvNode* uri = lilv_new_uri(bundle.world(), byName[name].c_str());
        LilvState* preset = lilv_state_new_from_world(bundle.world(), bundle.urids().mapFeature(), uri);
        lilv_node_free(uri);
        ASSERT_NE(preset, nullptr) << name;
        EXPECT_STREQ(lilv_state_get_label(preset), name.c_str());

        Lv2TestInstance lv2(bundle, 44100.0, {1024, true});
        lv2.restoreState(preset);
        lilv_state_free(preset);
        std::vector<std::pair<int32_t, float>> values;
        for (int32_t i = 0; i < HostedInstrument::kParameterCount; ++i) {
            EXPECT_EQ(lv2.controls[static_cast<std::size_t>(i)], instrument.parameter(i)) << name << " " << i;
            values.emplace_back(i, instrument.parameter(i));
        }
        if (name != "Better Grand") continue;  // one program is enough to hear
        Performance piece = standardPerformance();
        piece.changes.clear();
        EXPECT_EQ(firstDifference(lv2.play(piece), renderWithVstLibrary(piece, 44100.0f, 1024, values)), "");
    }
}

TEST_F(Lv2Bundle, RefusesAHostWithoutTheUridMap) {
    Lv2TestInstance withoutMap(bundle, 44100.0, {std::nullopt, false});
    EXPECT_FALSE(withoutMap.ok());
    // Unknown features alone do not matter (the test host always adds one).
    Lv2TestInstance withMap(bundle, 44100.0);
    EXPECT_TRUE(withMap.ok());
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(Lv2TestInstance(bundle, rate).ok()) << rate;
    }
}

// Control values outside 0..1 (and NaN) go to the instrument as the VST 2.4
// library takes them from a host: the two play the same bits.
TEST_F(Lv2Bundle, OutOfRangeControlsPlayAsTheLibraryPlaysThem) {
    const std::vector<std::pair<int32_t, float>> wild = {
        {0, 7.0f},   {1, -3.0f},  {2, 1.5f},
        {6, -0.5f},  {8, 40.0f},  {9, std::numeric_limits<float>::quiet_NaN()},
        {10, 1e30f}, {11, -2.0f}, {4, std::numeric_limits<float>::infinity()}};
    Lv2TestInstance lv2(bundle, 44100.0, {1024, true});
    ASSERT_TRUE(lv2.ok());
    for (auto [index, value] : wild) lv2.controls[static_cast<std::size_t>(index)] = value;
    Performance piece = standardPerformance();
    piece.changes.clear();
    const auto played = lv2.play(piece);
    EXPECT_EQ(firstDifference(played, renderWithVstLibrary(piece, 44100.0f, 1024, wild)), "");
    for (float s : played) ASSERT_TRUE(std::isfinite(s));
}

// A host that connects no MIDI buffer, or hands over damaged sequences, gets
// sound or silence, never a crash or a read past the buffer (the sanitizer
// build checks the reads).
TEST_F(Lv2Bundle, CarelessHostsDoNoHarm) {
    Lv2TestInstance lv2(bundle, 44100.0);
    ASSERT_TRUE(lv2.ok());
    lv2.connectMidi(false);
    lv2.run(128);
    auto& urids = bundle.urids();
    auto sequence = midiSequence(urids, {{5, 0x90, 60, 100}, {9, 0x80, 60, 0}});
    lv2.connectMidi(true);
    // An event whose body would run past the sequence's end, a sequence cut
    // off in the middle of an event, a sequence of another type, events
    // before and after the block.
    auto overlong = sequence;
    reinterpret_cast<LV2_Atom_Event*>(overlong.data() + sizeof(LV2_Atom_Sequence))->body.size = 0xFFFFFFF0u;
    auto cut = sequence;
    reinterpret_cast<LV2_Atom*>(cut.data())->size -= 20;
    auto wrongType = sequence;
    reinterpret_cast<LV2_Atom*>(wrongType.data())->type = urids.map(LV2_ATOM__Tuple);
    const auto lateAndEarly = midiSequence(urids, {{-40, 0x90, 61, 100}, {100000, 0x90, 62, 100}});
    for (const auto& bytes : {overlong, cut, wrongType, lateAndEarly, sequence}) {
        lv2.runWithSequence(128, bytes);
        for (int32_t i = 0; i < 128; ++i) ASSERT_TRUE(std::isfinite(lv2.left()[i]));
    }
    EXPECT_TRUE(sounds({lv2.left(), lv2.left() + 128}));
    lv2.runWithSequence(0, sequence);
}

}  // namespace
}  // namespace lv2test
