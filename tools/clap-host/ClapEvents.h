// Event lists as a host builds them: an input list the plug-in reads during
// process or flush, and an output list that keeps a copy of every event the
// plug-in pushes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/clap/ClapAbi.h"

namespace claphost {

// Room for the largest event we build, aligned for its doubles and pointers.
union EventSlot {
    clap_event_header header;
    clap_event_note note;
    clap_event_param_value param;
    clap_event_param_gesture gesture;
    clap_event_midi midi;
};

class InputEvents {
public:
    InputEvents();
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    void addNote(uint32_t time, uint16_t type, int16_t key, double velocity, int16_t channel = 0);
    void addMidi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void addParameter(uint32_t time, clap_id id, double value);
    // Any event as it is, for events a careful host would not send.
    void addRaw(const EventSlot& event);
    void clear() { events_.clear(); }
    bool empty() const { return events_.empty(); }

    const clap_input_events* list() const { return &list_; }

private:
    std::vector<EventSlot> events_;
    clap_input_events list_{};
};

class OutputEvents {
public:
    OutputEvents();
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events* list() const { return &list_; }
    const std::vector<EventSlot>& events() const { return events_; }
    void clear() { events_.clear(); }

private:
    std::vector<EventSlot> events_;
    clap_output_events list_{};
};

}  // namespace claphost
