// The CLAP plug-in's inputs from a host: event lists of notes, MIDI and
// parameter changes with any times, ids, values, sizes and spaces, blocks of
// any length (past the announced maximum too), flushes, and a state stream of
// any bytes delivered in pieces of any size. The output must stay finite.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/clap/ClapPlugin.h"
#include "fuzz/FuzzInput.h"

namespace {

// One slot big enough for any event kind built here; the shared header is what the plug-in
// receives.
union Event {
    clap_event_header header;
    clap_event_note note;
    clap_event_param_value param;
    clap_event_midi midi;
};

// Caps that keep each input's run short.
constexpr int kMostEventsPerList = 300;
constexpr int kMostBlocks = 12;

// A host that offers no extensions and whose request callbacks do nothing.
const clap_host kHost{
    kClapVersion,
    nullptr,
    "fuzz",
    "",
    "",
    "",
    [](const clap_host*, const char*) -> const void* { return nullptr; },
    [](const clap_host*) {},
    [](const clap_host*) {},
    [](const clap_host*) {},
};

Event makeEvent(FuzzInput& input, uint32_t frames) {
    Event event{};
    const uint8_t kind = input.byte();
    // With bit 7 set the time is any 32-bit value, often far past the block; otherwise it lies in
    // 0..frames, whose top value is one past the last frame.
    const uint32_t time = (kind & 0x80) ? input.u32() : static_cast<uint32_t>(input.range(0, int32_t(frames)));
    uint16_t type = CLAP_EVENT_PARAM_VALUE;
    uint32_t size = sizeof(clap_event_param_value);
    // The low three bits pick the type: 0 to 2 note events, 3 MIDI, 4 a raw type from the input, 5
    // to 7 a parameter value.
    switch (kind & 0x07) {
        case 0:
            type = CLAP_EVENT_NOTE_ON;
            size = sizeof(clap_event_note);
            break;
        case 1:
            type = CLAP_EVENT_NOTE_OFF;
            size = sizeof(clap_event_note);
            break;
        case 2:
            type = CLAP_EVENT_NOTE_CHOKE;
            size = sizeof(clap_event_note);
            break;
        case 3:
            type = CLAP_EVENT_MIDI;
            size = sizeof(clap_event_midi);
            break;
        case 4:
            type = static_cast<uint16_t>(input.u16());
            break;
        default:
            break;
    }
    // Now and then a header that lies about its size or its space.
    if ((kind & 0x60) == 0x60) size = input.byte();
    // Bits 3 and 4 both set give any space id.
    const uint16_t space = (kind & 0x18) == 0x18 ? input.u16() : CLAP_CORE_EVENT_SPACE_ID;
    // The last field, the flags, takes any 32 bits.
    event.header = {size, time, space, type, input.u32()};
    if (type == CLAP_EVENT_MIDI) {
        for (uint8_t& byte : event.midi.data) byte = input.byte();
    } else if (size == sizeof(clap_event_note)) {
        event.note.key = static_cast<int16_t>(input.range(-2, 130));
        event.note.channel = static_cast<int16_t>(input.range(-2, 17));
        event.note.velocity = input.anyFloat();
    } else {
        // Ids run 0..15, so some name no parameter.
        event.param.param_id = static_cast<clap_id>(input.range(0, 15));
        // Bit 4 picks any float bit pattern; otherwise the value is spread evenly over 0..1.
        event.param.value = (kind & 0x10) ? input.anyFloat() : input.between(0.0f, 1.0f);
    }
    return event;
}

struct EventList {
    std::vector<Event> events;
    // The list's context points back at this struct, so an EventList must stay where it was built;
    // here each lives within one loop iteration.
    clap_input_events list{this,
                           [](const clap_input_events* l) {
                               return static_cast<uint32_t>(static_cast<EventList*>(l->ctx)->events.size());
                           },
                           [](const clap_input_events* l, uint32_t i) -> const clap_event_header* {
                               auto& events = static_cast<EventList*>(l->ctx)->events;
                               // An index past the end gives null instead of a read beyond the
                               // vector.
                               return i < events.size() ? &events[i].header : nullptr;
                           }};
};

struct Stream {
    FuzzInput* input;
    std::vector<uint8_t> bytes;
    std::size_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const clap_plugin* plugin = formats::clap::ClapPlugin::create(&kHost);
    plugin->init(plugin);
    const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0};
    // The announced maximum is 1..1024 frames while blocks go up to 2048, so many blocks exceed
    // it.
    const uint32_t maxFrames = static_cast<uint32_t>(input.range(1, 1024));
    plugin->activate(plugin, rates[input.byte() % 4], 1, maxFrames);
    plugin->start_processing(plugin);
    const int blocks = input.range(1, kMostBlocks);
    for (int block = 0; block < blocks && !input.empty(); ++block) {
        const uint32_t frames = static_cast<uint32_t>(input.range(0, 2048));
        EventList events;
        const int count = input.range(0, kMostEventsPerList);
        for (int i = 0; i < count && !input.empty(); ++i) events.events.push_back(makeEvent(input, frames));
        // One spare frame per channel beyond frames_count.
        std::vector<float> left(frames + 1), right(frames + 1);
        float* channels[] = {left.data(), right.data()};
        clap_audio_buffer output{channels, nullptr, 2, 0, 0};
        clap_process process{};
        process.frames_count = frames;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        // A byte whose low four bits are zero, one in sixteen, sends the block with no event list
        // at all.
        process.in_events = (input.byte() & 0x0F) ? &events.list : nullptr;
        plugin->process(plugin, &process);
        // Only the frames asked for are checked.
        for (uint32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();  // a fuzz fault
        }
        // A 0xFF byte resets the plug-in between blocks.
        if (input.byte() == 0xFF) plugin->reset(plugin);
    }
    plugin->stop_processing(plugin);
    // The rest of the input is a state stream, read in pieces of any size.
    Stream source{&input, input.bytes(input.remaining())};
    const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    clap_istream stream{&source, [](const clap_istream* s, void* buffer, uint64_t wanted) -> int64_t {
                            auto& in = *static_cast<Stream*>(s->ctx);
                            const std::size_t left = in.bytes.size() - in.position;
                            // Each read gives at most 1 + position mod 7 bytes, e.g. 1 at position
                            // 0, 2 at 1 and 7 at 6, so the loader gets pieces of 1 to 7 bytes and
                            // must keep reading.
                            const std::size_t count =
                                std::min<std::size_t>({left, static_cast<std::size_t>(wanted), 1 + in.position % 7});
                            if (count > 0) std::memcpy(buffer, in.bytes.data() + in.position, count);
                            in.position += count;
                            return static_cast<int64_t>(count);
                        }};
    // The state is loaded after stop_processing while the plug-in is still active.
    state->load(plugin, &stream);
    plugin->on_main_thread(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    return 0;
}
