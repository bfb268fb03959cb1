// The plug-in as a CLAP host sees it: entry, factory and descriptor, ports,
// parameters, the activation and processing cycles, flush, and input a host
// should not send.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/clap/ClapFixture.h"
#include "tools/host/Plugin.h"

namespace claptest {
namespace {

TEST(ClapEntry, FactoryDescribesOneInstrument) {
    auto library = openLibrary();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->entry().get_factory("clap.no-such-factory"), nullptr);
    ASSERT_EQ(library->pluginCount(), 1u);
    EXPECT_EQ(library->descriptor(1), nullptr);
    const clap_plugin_descriptor* descriptor = library->descriptor(0);
    ASSERT_TRUE(descriptor);
    EXPECT_TRUE(clapVersionIsCompatible(descriptor->clap_version));
    EXPECT_STREQ(descriptor->id, kPluginId);
    EXPECT_STREQ(descriptor->name, "Orrelune");
    EXPECT_STREQ(descriptor->vendor, "Quorvel");
    EXPECT_STREQ(descriptor->version, "1.0.0");
    std::set<std::string> features;
    for (const char* const* feature = descriptor->features; *feature; ++feature) features.insert(*feature);
    EXPECT_EQ(features, (std::set<std::string>{"instrument", "synthesizer", "stereo"}));

    claphost::ClapHost host;
    const clap_plugin_factory& factory = library->factory();
    EXPECT_EQ(factory.create_plugin(&factory, host.record(), "com.quorvel.other"), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, host.record(), nullptr), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, nullptr, kPluginId), nullptr);
    // A host of a draft version is not served.
    clap_host draft = *host.record();
    draft.clap_version = clap_version{0, 26, 0};
    EXPECT_EQ(factory.create_plugin(&factory, &draft, kPluginId), nullptr);
}

class ClapPluginTest : public ClapFixture {};

TEST_F(ClapPluginTest, StereoOutputAndOneNoteInput) {
    const auto* audio = instance->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    const auto* notes = instance->extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
    ASSERT_TRUE(audio && notes);
    const clap_plugin* plugin = &instance->plugin();
    EXPECT_EQ(audio->count(plugin, true), 0u);
    ASSERT_EQ(audio->count(plugin, false), 1u);
    clap_audio_port_info port{};
    ASSERT_TRUE(audio->get(plugin, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_FALSE(audio->get(plugin, 0, true, &port));
    EXPECT_FALSE(audio->get(plugin, 1, false, &port));

    EXPECT_EQ(notes->count(plugin, false), 0u);
    ASSERT_EQ(notes->count(plugin, true), 1u);
    clap_note_port_info input{};
    ASSERT_TRUE(notes->get(plugin, 0, true, &input));
    EXPECT_EQ(input.supported_dialects, static_cast<uint32_t>(CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_FALSE(notes->get(plugin, 1, true, &input));

    const auto* latency = instance->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    const auto* render = instance->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    ASSERT_TRUE(latency && render);
    EXPECT_EQ(latency->get(plugin), 0u);
    EXPECT_TRUE(render->set(plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE(render->set(plugin, 7));
    EXPECT_EQ(plugin->get_extension(plugin, "clap.no-such-extension"), nullptr);
    EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
}

// The twelve parameters are the VST 2.4 library's, in its order, with the
// first program's values as defaults and its words for their values; the
// factory programs follow as one more parameter.
TEST_F(ClapPluginTest, ParametersMatchTheVstLibrary) {
    std::string error;
    auto vstLibrary = vsthost::PluginLibrary::open(ORRELUNE_PATH, error);
    ASSERT_TRUE(vstLibrary) << error;
    vsthost::Host vstHost;
    auto vst = vsthost::Plugin::create(*vstLibrary, vstHost, error);
    ASSERT_TRUE(vst) << error;

    const auto* params = instance->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    ASSERT_TRUE(params);
    const clap_plugin* plugin = &instance->plugin();
    ASSERT_EQ(params->count(plugin), 13u);
    for (uint32_t i = 0; i < 12; ++i) {
        clap_param_info info{};
        ASSERT_TRUE(params->get_info(plugin, i, &info));
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(info.name, vst->text(effGetParamName, static_cast<VstInt32>(i)));
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        EXPECT_EQ(info.default_value, vst->getParameter(static_cast<VstInt32>(i)));
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        const double value = instance->parameter(i).value();
        EXPECT_EQ(value, info.default_value);
        const std::string label = vst->text(effGetParamLabel, static_cast<VstInt32>(i));
        EXPECT_EQ(instance->parameterText(i, value),
                  vst->text(effGetParamDisplay, static_cast<VstInt32>(i)) + (label.empty() ? "" : " " + label));
    }
    clap_param_info program{};
    ASSERT_TRUE(params->get_info(plugin, 12, &program));
    EXPECT_EQ(program.id, kProgramParameter);
    EXPECT_STREQ(program.name, "Program");
    EXPECT_TRUE(program.flags & CLAP_PARAM_IS_STEPPED);
    EXPECT_EQ(program.max_value, 7.0);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(instance->parameterText(kProgramParameter, p), vst->text(effGetProgramNameIndexed, p));
        double back = -1.0;
        const std::string name = vst->text(effGetProgramNameIndexed, p);
        ASSERT_TRUE(params->text_to_value(plugin, kProgramParameter, name.c_str(), &back));
        EXPECT_EQ(back, p);
    }
    double parsed = -1.0;
    EXPECT_TRUE(params->text_to_value(plugin, 10, "0.25", &parsed));
    EXPECT_EQ(parsed, 0.25);
    EXPECT_FALSE(params->text_to_value(plugin, 10, "loud", &parsed));
}

// Choosing a program through its parameter: the change waits for the main
// thread, where the twelve values become the program's and the host is told.
TEST_F(ClapPluginTest, ProgramParameterSelectsAFactoryProgram) {
    std::string error;
    auto vstLibrary = vsthost::PluginLibrary::open(ORRELUNE_PATH, error);
    vsthost::Host vstHost;
    auto vst = vsthost::Plugin::create(*vstLibrary, vstHost, error);
    ASSERT_TRUE(vst) << error;
    vst->dispatch(effSetProgram, 0, 6);

    ASSERT_TRUE(instance->activate(44100.0, 1, 256));
    ASSERT_TRUE(instance->startProcessing());
    claphost::InputEvents choice;
    choice.addParameter(10, kProgramParameter, 6.0);
    render(256, &choice);
    EXPECT_EQ(host.callbackRequests(), 1);
    EXPECT_EQ(instance->parameter(kProgramParameter), 6.0);
    instance->plugin().on_main_thread(&instance->plugin());
    for (clap_id i = 0; i < 12; ++i) EXPECT_EQ(instance->parameter(i), vst->getParameter(static_cast<VstInt32>(i)));
    ASSERT_EQ(host.rescans().size(), 1u);
    EXPECT_EQ(host.rescans()[0], static_cast<uint32_t>(CLAP_PARAM_RESCAN_VALUES));
}

// Activated and deactivated at several rates, processing started and stopped
// in between, reset after each block: every round still sounds.
TEST_F(ClapPluginTest, ActivationAndProcessingCycles) {
    for (int round = 0; round < 2; ++round) {
        for (double rate : {44100.0, 48000.0, 96000.0, 22050.0}) {
            ASSERT_TRUE(instance->activate(rate, 32, 1024));
            EXPECT_FALSE(instance->plugin().activate(&instance->plugin(), rate, 1, 64)) << "active twice";
            for (int cycle = 0; cycle < 3; ++cycle) {
                ASSERT_TRUE(instance->startProcessing());
                claphost::InputEvents note;
                note.addNote(0, CLAP_EVENT_NOTE_ON, 69, 1.0);
                note.addNote(600, CLAP_EVENT_NOTE_OFF, 69, 0.0);
                const Stereo heard = render(1024, &note);
                EXPECT_GT(*std::max_element(heard.samples.begin(), heard.samples.end()), 0.01f) << rate;
                instance->plugin().reset(&instance->plugin());
                instance->stopProcessing();
            }
            instance->deactivate();
        }
    }
}

// While not processing, flush takes parameter changes; notes are not for it.
TEST_F(ClapPluginTest, FlushAppliesParameterChanges) {
    claphost::InputEvents changes;
    changes.addParameter(0, 10, 0.125);
    changes.addParameter(0, 3, 2.0);   // above the range: the top
    changes.addParameter(0, 4, -1.0);  // below: the bottom
    changes.addNote(0, CLAP_EVENT_NOTE_ON, 60, 1.0);
    instance->flush(&changes, nullptr);
    EXPECT_EQ(instance->parameter(10), 0.125);
    EXPECT_EQ(instance->parameter(3), 1.0);
    EXPECT_EQ(instance->parameter(4), 0.0);
    ASSERT_TRUE(instance->activate(44100.0, 1, 512));
    ASSERT_TRUE(instance->startProcessing());
    const Stereo silence = render(512);
    for (float sample : silence.samples) ASSERT_EQ(sample, 0.0f);
}

// Input no careful host sends: unknown ids, events out of order or past the
// block, events of other spaces or cut short, odd values, blocks longer than
// announced, missing lists and buffers. Nothing crashes (the sanitizer build
// watches every access) and what can be played is played.
TEST_F(ClapPluginTest, CarelessInputIsSurvived) {
    const auto* params = instance->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    const clap_plugin* plugin = &instance->plugin();
    clap_param_info info{};
    double value = 0.0;
    char text[8];
    EXPECT_FALSE(params->get_info(plugin, 13, &info));
    EXPECT_FALSE(params->get_value(plugin, 99, &value));
    EXPECT_FALSE(params->get_value(plugin, 0, nullptr));
    EXPECT_FALSE(params->value_to_text(plugin, 99, 0.5, text, sizeof text));
    EXPECT_FALSE(params->value_to_text(plugin, 0, 0.5, nullptr, 0));
    EXPECT_FALSE(params->text_to_value(plugin, 0, nullptr, &value));
    // A short buffer gets a short, terminated text.
    ASSERT_TRUE(params->value_to_text(plugin, kProgramParameter, 6.0, text, 5));
    EXPECT_STREQ(text, "Bett");

    const double volume = instance->parameter(10).value();
    float left[16], right[16];
    EXPECT_EQ(instance->process(nullptr, nullptr, left, right, 16), CLAP_PROCESS_ERROR) << "not active";
    ASSERT_TRUE(instance->activate(44100.0, 1, 256));
    ASSERT_TRUE(instance->startProcessing());
    EXPECT_EQ(instance->process(nullptr, nullptr, left, nullptr, 16), CLAP_PROCESS_ERROR);

    claphost::InputEvents careless;
    careless.addMidi(300, 0x90, 60, 100);  // past the block
    careless.addMidi(10, 0x90, 64, 100);   // before the one above
    careless.addParameter(5, 99, 0.5);     // no such parameter
    careless.addParameter(6, 10, std::numeric_limits<double>::quiet_NaN());
    careless.addParameter(900, 11, 0.9);  // past the block
    careless.addNote(20, CLAP_EVENT_NOTE_ON, -1, 1.0);
    careless.addNote(20, CLAP_EVENT_NOTE_ON, 300, 1.0);
    careless.addNote(20, CLAP_EVENT_NOTE_CHOKE, -1, 0.0);
    careless.addMidi(30, 0xF0, 1, 2);  // system messages are not for the instrument
    claphost::EventSlot foreign{};
    foreign.note.header = {sizeof(clap_event_note), 40, 7, CLAP_EVENT_NOTE_ON, 0};
    foreign.note.key = 60;
    careless.addRaw(foreign);
    claphost::EventSlot shortEvent{};
    shortEvent.param.header = {sizeof(clap_event_header), 50, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    careless.addRaw(shortEvent);
    EXPECT_EQ(render(256, &careless).samples.size(), 512u);
    EXPECT_EQ(instance->parameter(11), double{0.9f});
    EXPECT_EQ(instance->parameter(10), volume) << "a NaN changes nothing";

    // Longer than announced, and no frames at all with a note waiting.
    claphost::InputEvents note;
    note.addNote(1000, CLAP_EVENT_NOTE_ON, 72, 0.5);
    const Stereo longBlock = render(1500, &note);
    EXPECT_NE(longBlock.samples[2 * 1200], 0.0f);
    claphost::InputEvents later;
    later.addNote(0, CLAP_EVENT_NOTE_ON, 48, 0.5);
    EXPECT_EQ(render(0, &later).samples.size(), 0u);
    EXPECT_EQ(render(64).samples.size(), 128u);

    // An input list whose entries are missing.
    clap_input_events holes{nullptr, [](const clap_input_events*) -> uint32_t { return 3; },
                            [](const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; }};
    std::vector<float> l(64), r(64);
    float* channels[] = {l.data(), r.data()};
    clap_audio_buffer output{channels, nullptr, 2, 0, 0};
    clap_process process{};
    process.frames_count = 64;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &holes;
    EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin->process(plugin, nullptr), CLAP_PROCESS_ERROR);
    params->flush(plugin, &holes, nullptr);
    params->flush(plugin, nullptr, nullptr);
}

}  // namespace
}  // namespace claptest
