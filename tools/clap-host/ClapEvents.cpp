/*
 * Builds the two CLAP event lists a host hands to a plug-in. Each list object points its C
 * record's ctx at itself and installs captureless lambdas as callbacks, which cast ctx back to
 * reach the vector of EventSlot values, so the objects cannot be copied and must stay in place
 * while the plug-in holds the record. Input events are appended by the add methods; output events
 * are copied in as the plug-in pushes them.
 */
#include "tools/clap-host/ClapEvents.h"

namespace claphost {

namespace {

clap_event_header header(uint32_t size, uint32_t time, uint16_t type) {
    return clap_event_header{size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

}  // namespace

InputEvents::InputEvents() {
    list_.ctx = this;
    list_.size = [](const clap_input_events* list) {
        return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->events_.size());
    };
    list_.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
        const auto& events = static_cast<const InputEvents*>(list->ctx)->events_;
        // An index past the end yields null, and a returned pointer lasts only until the next add,
        // which may grow the vector.
        return index < events.size() ? &events[index].header : nullptr;
    };
}

void InputEvents::addNote(uint32_t time, uint16_t type, int16_t key, double velocity, int16_t channel) {
    EventSlot slot{};
    slot.note.header = header(sizeof(clap_event_note), time, type);
    // A note_id of -1 leaves the note unidentified; in addParameter, -1 in each addressing field
    // applies the value to all ports, channels and keys.
    slot.note.note_id = -1;
    slot.note.port_index = 0;
    slot.note.channel = channel;
    slot.note.key = key;
    slot.note.velocity = velocity;
    events_.push_back(slot);
}

void InputEvents::addMidi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    EventSlot slot{};
    slot.midi.header = header(sizeof(clap_event_midi), time, CLAP_EVENT_MIDI);
    slot.midi.port_index = 0;
    slot.midi.data[0] = status;
    slot.midi.data[1] = data1;
    slot.midi.data[2] = data2;
    events_.push_back(slot);
}

void InputEvents::addParameter(uint32_t time, clap_id id, double value) {
    EventSlot slot{};
    slot.param.header = header(sizeof(clap_event_param_value), time, CLAP_EVENT_PARAM_VALUE);
    slot.param.param_id = id;
    slot.param.note_id = -1;
    slot.param.port_index = -1;
    slot.param.channel = -1;
    slot.param.key = -1;
    slot.param.value = value;
    events_.push_back(slot);
}

void InputEvents::addRaw(const EventSlot& event) { events_.push_back(event); }

OutputEvents::OutputEvents() {
    list_.ctx = this;
    list_.try_push = [](const clap_output_events* list, const clap_event_header* event) {
        // Refuses null events and any size that cannot hold a header or would overflow the slot;
        // after exactly `size` bytes are copied, the rest of the slot stays zeroed.
        if (!event || event->size > sizeof(EventSlot) || event->size < sizeof(clap_event_header)) return false;
        EventSlot slot{};
        std::memcpy(&slot, event, event->size);
        static_cast<OutputEvents*>(list->ctx)->events_.push_back(slot);
        return true;
    };
}

}  // namespace claphost
