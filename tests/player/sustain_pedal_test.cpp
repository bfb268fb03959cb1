// The sustain pedal filter as a table of input streams and the streams it
// lets out, and the renderer's schedule played with and without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/host/SustainPedal.h"
#include "tools/render/EventSchedule.h"

namespace {

// Three raw MIDI bytes; the defaulted == lets EXPECT_EQ compare whole streams.
struct Msg {
    uint8_t status, data1, data2;
    bool operator==(const Msg&) const = default;
};

// GoogleTest uses this printer to show mismatched streams in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Msg& m) {
    return out << std::hex << "{" << int(m.status) << " " << int(m.data1) << " " << int(m.data2) << "}";
}

constexpr Msg on(uint8_t key, uint8_t ch = 0) { return {static_cast<uint8_t>(0x90 | ch), key, 100}; }
// Velocity 40 differs from the note-on's 100; ReleaseAll expects held releases to come out still
// carrying 40.
constexpr Msg off(uint8_t key, uint8_t ch = 0) { return {static_cast<uint8_t>(0x80 | ch), key, 40}; }
// A note-on with velocity 0, which MIDI counts as a release; the table expects it to be held and
// then sent unchanged, as a 0x90 message.
constexpr Msg zeroOn(uint8_t key, uint8_t ch = 0) { return {static_cast<uint8_t>(0x90 | ch), key, 0}; }
// Controller 64 on the given channel. In the table, 64 and above count as down and 63 as up.
constexpr Msg pedal(uint8_t value, uint8_t ch = 0) { return {static_cast<uint8_t>(0xB0 | ch), 64, value}; }
constexpr Msg cc(uint8_t number, uint8_t value = 0, uint8_t ch = 0) {
    return {static_cast<uint8_t>(0xB0 | ch), number, value};
}

struct PedalCase {
    std::string name;
    std::vector<Msg> in;
    std::vector<Msg> out;
};

// Each input may call back zero, one or several times, for example when a pedal up releases many
// held notes. The output keeps the order of the calls.
std::vector<Msg> play(vsthost::SustainPedal& filter, const std::vector<Msg>& in) {
    std::vector<Msg> out;
    for (const Msg& m : in) {
        filter.process(m.status, m.data1, m.data2, [&](uint8_t status, uint8_t data1, uint8_t data2) {
            out.push_back({status, data1, data2});
        });
    }
    return out;
}

TEST(SustainPedal, PlaysTheTable) {
    // Worked example from "held releases": off(67) arrives before zeroOn(60), but pedal(63) sends
    // zeroOn(60) first and off(67) second, in ascending key order. With the filter on, pedal
    // messages themselves never come out. Controller 123 drops held releases unsent, while 121
    // sends them before passing on itself.
    const std::vector<PedalCase> cases = {
        {"no pedal passes everything",
         {on(60), cc(7, 90), off(60), {0xE0, 0, 64}},
         {on(60), cc(7, 90), off(60), {0xE0, 0, 64}}},
        {"pedal down before the note-off holds it until pedal up",
         {on(60), pedal(127), off(60), on(64), pedal(0)},
         {on(60), on(64), off(60)}},
        {"pedal down after the note-off changes nothing", {on(60), off(60), pedal(100), pedal(10)}, {on(60), off(60)}},
        {"held releases come out in key order, as they arrived",
         {on(67), on(60), pedal(64), off(67), zeroOn(60), pedal(63)},
         {on(67), on(60), zeroOn(60), off(67)}},
        {"a key struck again under the pedal is ended before the new note",
         {on(60), pedal(127), off(60), on(60), off(60), pedal(0)},
         {on(60), off(60), on(60), off(60)}},
        {"a repeated key whose first note is still down plays as it comes",
         {pedal(127), on(60), on(60), off(60), pedal(0)},
         {on(60), on(60), off(60)}},
        {"pedal up with no held notes sends nothing", {pedal(127), pedal(0), pedal(0)}, {}},
        {"note-offs on another channel pass",
         {on(60, 1), pedal(127, 0), off(60, 1), pedal(0, 0)},
         {on(60, 1), off(60, 1)}},
        {"each channel has its own pedal",
         {on(60, 0), on(62, 2), pedal(127, 2), off(60, 0), off(62, 2), pedal(0, 0), pedal(0, 2)},
         {on(60, 0), on(62, 2), off(60, 0), off(62, 2)}},
        {"all notes off forgets the held releases",
         {on(60), pedal(127), off(60), cc(123), pedal(0)},
         {on(60), cc(123)}},
        {"reset all controllers lifts the pedal",
         {on(60), pedal(127), off(60), cc(121), off(62)},
         {on(60), off(60), cc(121), off(62)}},
        {"system messages pass", {pedal(127), {0xF8, 0, 0}}, {{0xF8, 0, 0}}},
    };
    for (const PedalCase& c : cases) {
        // Each case gets a fresh filter, so held notes and pedal states cannot carry from one case
        // to the next.
        vsthost::SustainPedal filter;
        EXPECT_EQ(play(filter, c.in), c.out) << c.name;
    }
}

TEST(SustainPedal, OffPassesControllerSixtyFourUntouched) {
    // The false argument turns the filter off: the pedal messages and the note-off both pass.
    vsthost::SustainPedal filter(false);
    const std::vector<Msg> in = {on(60), pedal(127), off(60), pedal(0)};
    EXPECT_EQ(play(filter, in), in);
}

TEST(SustainPedal, ReleaseAllSendsEveryHeldNoteAndLiftsThePedals) {
    vsthost::SustainPedal filter;
    // Notes on channels 3 and 5 are each held by their own channel's pedal.
    play(filter, {on(60, 3), pedal(127, 3), off(60, 3), on(61, 5), pedal(127, 5), off(61, 5)});
    std::vector<Msg> out;
    filter.releaseAll([&](uint8_t s, uint8_t d1, uint8_t d2) { out.push_back({s, d1, d2}); });
    EXPECT_EQ(out, (std::vector<Msg>{off(60, 3), off(61, 5)}));
    EXPECT_FALSE(filter.pedalDown(3));
    // Channel 5's pedal is up after releaseAll, so this note-off passes straight through instead
    // of being held.
    EXPECT_EQ(play(filter, {off(62, 5)}), (std::vector<Msg>{off(62, 5)}));
}

// The renderer's schedule: a note released under the pedal ends at the pedal's
// frame with --pedal, and at its own frame (controller 64 passed on) without.
TEST(SustainPedal, RendererScheduleHoldsNoteOffsUntilPedalUp) {
    render::MidiFile file;
    // With no tempo event this is 120 beats a minute. At 1000 frames a second each tick is 500
    // frames, so tick 4 lands at frame 2000.
    file.division.ticksPerQuarter = 1;  // 120 a minute: one tick is half a second
    render::MidiTrack track;
    auto add = [&](uint64_t tick, Msg m) {
        render::MidiEvent event;
        event.tick = tick;
        event.status = m.status;
        event.data1 = m.data1;
        event.data2 = m.data2;
        // Two data bytes follow the status in every channel message added here.
        event.dataSize = 2;
        track.events.push_back(event);
    };
    add(0, on(60));
    add(1, pedal(127));
    add(2, off(60));
    add(4, pedal(0));
    // The track ends at tick 8, which is frame 4000, where the pedalled schedule ends this note.
    add(5, on(62));  // left held at the end, with the pedal down
    add(5, pedal(127));
    add(6, off(62));
    track.endTick = 8;
    file.tracks.push_back(track);

    auto frames = [](const render::EventSchedule& schedule) {
        std::vector<std::pair<int64_t, Msg>> list;
        for (const render::ScheduledEvent& e : schedule.events())
            list.push_back({e.frame, {e.status, e.data1, e.data2}});
        return list;
    };
    std::string error;
    const auto plain = render::EventSchedule::build(file, 1000, error);
    // The trailing true turns on pedal handling. Controller 64 is then removed, off(60) moves to
    // the pedal up at 2000, and the still-held 62 is ended at 4000 with velocity 64 instead of its
    // own 40.
    const auto pedalled = render::EventSchedule::build(file, 1000, error, true);
    ASSERT_TRUE(plain && pedalled) << error;
    EXPECT_EQ(frames(*plain), (std::vector<std::pair<int64_t, Msg>>{{0, on(60)},
                                                                    {500, pedal(127)},
                                                                    {1000, off(60)},
                                                                    {2000, pedal(0)},
                                                                    {2500, on(62)},
                                                                    {2500, pedal(127)},
                                                                    {3000, off(62)}}));
    // The note held by a pedal that never comes up is ended with the piece.
    EXPECT_EQ(frames(*pedalled), (std::vector<std::pair<int64_t, Msg>>{
                                     {0, on(60)}, {2000, off(60)}, {2500, on(62)}, {4000, {0x80, 62, 64}}}));
}

}  // namespace
