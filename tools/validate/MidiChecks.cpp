// MIDI: random bytes, data without a status byte, every note at every
// velocity, crowded blocks, offsets outside the block, events that are not
// MIDI, the channel-mode controllers.
#include <algorithm>
#include <climits>
#include <cstring>

#include "tools/validate/CheckSupport.h"

namespace validate {

namespace {

// Block size for most checks here; offsets 0 to kBlock - 1 fall inside a block and kBlock is the
// first frame past it.
constexpr VstInt32 kBlock = 64;
// Status bytes for channel index 0; OR-ing a channel into the low four bits, as done with
// kControlChange below, picks another.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;
// Controller number of the MIDI all-notes-off message, sent below with kControlChange on every
// channel.
constexpr uint8_t kAllNotesOff = 123;

// A note that the plug-in must answer with sound after whatever came before.
void expectStillPlays(Context& context, Instance& instance, Findings& findings, const std::string& after) {
    // Effects need not answer notes with sound, so only synths get this extra chord.
    if (!context.shape().isSynth()) return;
    // Notes 60, 64 and 67, a C major chord from middle C, at velocity 110 for 8192 frames in
    // kBlock-sized blocks.
    const AudioReport report = instance.play(notes({60, 64, 67}, 110), 8192, kBlock);
    addAudioProblems(findings, report, "a chord " + after);
    findings.expect(report.nonSilentFrames > 0, "a chord " + after + " stayed silent");
}

Verdict byteSoup(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    AudioReport report;
    int events = 0;
    for (int block = 0; block < 400; ++block) {
        vsthost::EventList list;
        // Between 0 and 40 events per block; an empty list is possible and is still sent.
        std::vector<VstInt32> offsets(static_cast<std::size_t>(context.pick(0, 40)));
        for (VstInt32& offset : offsets) offset = context.pick(0, kBlock - 1);
        // Offsets are sorted and inside the block, so only the contents of each event are random,
        // not their timing.
        std::sort(offsets.begin(), offsets.end());
        for (VstInt32 offset : offsets) {
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = offset;
            // All four MIDI bytes, the status included, are random, as are detune, note-off
            // velocity and note length.
            for (char& byte : event.midiData) byte = static_cast<char>(context.random()());
            event.detune = static_cast<char>(context.random()());
            event.noteOffVelocity = static_cast<char>(context.random()());
            event.noteLength = static_cast<VstInt32>(context.random()());
            VstEvent raw;
            // The list takes a VstEvent, so the filled VstMidiEvent is copied into one,
            // sizeof(VstEvent) bytes long.
            std::memcpy(&raw, &event, sizeof raw);
            list.addRaw(raw);
            ++events;
        }
        instance->send(list);
        // report sums all 400 blocks, so one bad sample anywhere shows up.
        report += instance->render(kBlock);
    }
    addAudioProblems(findings, report, "random MIDI bytes");
    expectStillPlays(context, *instance, findings, "after random MIDI bytes");
    return findings.verdict(std::to_string(events) + " events of random bytes over 400 blocks");
}

Verdict dataWithoutStatus(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    AudioReport report;
    for (int block = 0; block < 200; ++block) {
        vsthost::EventList list;
        // What running status would make notes of, had a status byte come first.
        for (int i = 0; i < 8; ++i) {
            // Offsets 0, 4, ..., 28 and bytes from 0 to 0x7F only: none has its top bit set, so
            // none is a status byte.
            list.addMidi(i * 4, static_cast<uint8_t>(context.pick(0, 0x7F)),
                         static_cast<uint8_t>(context.pick(0, 0x7F)), static_cast<uint8_t>(context.pick(0, 0x7F)));
        }
        instance->send(list);
        report += instance->render(kBlock);
    }
    addAudioProblems(findings, report, "data bytes without status");
    // Effects as well as synths must stay silent through all 200 blocks of 8 messages.
    findings.expect(report.nonSilentFrames == 0, "data bytes without a status byte made sound");
    expectStillPlays(context, *instance, findings, "after data bytes without status");
    return findings.verdict("1600 status-less messages ignored, silence kept");
}

Verdict everyNoteEveryVelocity(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 32);
    if (!instance) return findings.verdict("");
    AudioReport report;
    int previous = -1;
    for (int note = 0; note < 128; ++note) {
        for (int velocity = 0; velocity < 128; ++velocity) {
            vsthost::EventList list;
            // The previous note is released at offset 0 and the next played at offset 1; the first
            // block has no previous note, and in 127 of every 128 blocks the note released is the
            // one about to play again.
            if (previous >= 0) list.addMidi(0, kNoteOff, static_cast<uint8_t>(previous), 64);
            // Velocity 0 is included; by MIDI convention a note-on with velocity 0 acts as a
            // note-off.
            list.addMidi(1, kNoteOn, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
            previous = note;
            instance->send(list);
            // One 32-frame block per note and velocity: 16384 blocks, 524288 frames.
            report += instance->render(32);
        }
    }
    addAudioProblems(findings, report, "every note at every velocity");
    if (context.shape().isSynth()) findings.expect(report.nonSilentFrames > 0, "no note made a sound");
    return findings.verdict("notes 0 to 127 at velocities 0 to 127, 16384 note-ons");
}

Verdict crowdedBlocks(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 512);
    if (!instance) return findings.verdict("");
    // Counts from 65 up to 500 note-ons, each count in a single 512-frame block.
    for (int count : {65, 100, 200, 500}) {
        vsthost::EventList list;
        for (int i = 0; i < count; ++i) {
            // Offsets spread evenly: with 500 events, event 499 lands at 499 * 512 / 500 = 510;
            // notes cycle through 24..119 and velocities through 1..127, so none is a velocity-0
            // release.
            list.addMidi(i * 512 / count, kNoteOn, static_cast<uint8_t>(24 + i % 96),
                         static_cast<uint8_t>(1 + i % 127));
        }
        addAudioProblems(findings, instance->play(std::move(list), 2048, 512),
                         std::to_string(count) + " note-ons in one block");
    }
    // Releases of notes that never sounded, more than a queue would hold.
    vsthost::EventList offs;
    // Offsets 0 to 299, notes cycling 0..127 at velocity 0: notes 0 to 43 get three releases,
    // notes 44 to 127 two.
    for (int i = 0; i < 300; ++i) offs.addMidi(i % 512, kNoteOff, static_cast<uint8_t>(i % 128), 0);
    addAudioProblems(findings, instance->play(std::move(offs), 2048, 512), "300 note-offs for notes never played");
    expectStillPlays(context, *instance, findings, "after crowded blocks");
    return findings.verdict("blocks of 65, 100, 200 and 500 note-ons and 300 stray note-offs");
}

Verdict offsetsOutsideAndUnordered(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    // kBlock and kBlock + 1 sit just past the block, 1 << 20 far past it, -1 and -kBlock before
    // its start, INT_MAX and INT_MIN at the ends of the type.
    const VstInt32 offsets[] = {kBlock, kBlock + 1, 1 << 20, INT_MAX, -1, -kBlock, INT_MIN};
    for (VstInt32 offset : offsets) {
        vsthost::EventList list;
        // At one offset: a note-on, a bend to the top, then a velocity-0 note-on releasing the
        // same note.
        list.addMidi(offset, kNoteOn, 60, 100);
        list.addMidi(offset, kPitchBend, 0x7F, 0x7F);
        list.addMidi(offset, kNoteOn, 60, 0);
        addAudioProblems(findings, instance->play(std::move(list), 256, kBlock), "offset " + std::to_string(offset));
    }
    // Backwards in time within one block.
    vsthost::EventList backwards;
    for (int i = 0; i < 32; ++i) {
        // Offsets 63, 61, ..., 1 for notes 40 to 71, each event earlier than the one before it.
        backwards.addMidi(kBlock - 1 - 2 * i, kNoteOn, static_cast<uint8_t>(40 + i), 100);
    }
    backwards.addMidi(kBlock - 1, kPitchBend, 0, 0);
    // The later bend in the list sits at frame 0 and the earlier at frame 63, so list order and
    // frame order disagree.
    backwards.addMidi(0, kPitchBend, 0x7F, 0x7F);
    addAudioProblems(findings, instance->play(std::move(backwards), 4096, kBlock), "offsets out of order");
    expectStillPlays(context, *instance, findings, "after offsets outside the block");
    return findings.verdict("offsets past the block, negative, INT_MAX and INT_MIN, and out of order");
}

Verdict sysexAndOtherEvents(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    AudioReport report;
    // 100 blocks, each with 3 system-exclusive and 8 other events, giving the 300 and 800 the
    // verdict names.
    for (int block = 0; block < 100; ++block) {
        vsthost::EventList list;
        list.addSysex(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // general MIDI on
        // A random run of 0 to 10000 bytes of 0x55 with no start or end byte; the next message has
        // no bytes at all.
        list.addSysex(1, std::vector<uint8_t>(static_cast<std::size_t>(context.pick(0, 10000)), 0x55));
        list.addSysex(2, {});
        // Leaves out 1 and 6, the SDK values of kVstMidiType and kVstSysExType; each event gets a
        // random byteSize and random data.
        for (VstInt32 type : {0, 2, 3, 4, 5, 7, 99, -1}) {
            VstEvent event{};
            event.type = type;
            event.byteSize = static_cast<VstInt32>(context.random()());
            event.deltaFrames = context.pick(0, kBlock - 1);
            for (char& byte : event.data) byte = static_cast<char>(context.random()());
            list.addRaw(event);
        }
        // Blocks 0, 20, 40, 60 and 80 add a note at offset 3, five notes in all, which a synth
        // must play.
        if (block % 20 == 0) list.addMidi(3, kNoteOn, static_cast<uint8_t>(context.pick(40, 80)), 100);
        instance->send(list);
        report += instance->render(kBlock);
    }
    addAudioProblems(findings, report, "system-exclusive and non-MIDI events");
    if (context.shape().isSynth()) {
        findings.expect(report.nonSilentFrames > 0, "notes among other events stayed silent");
    }
    return findings.verdict("300 system-exclusive and 800 non-MIDI events skipped, notes among them played");
}

Verdict channelModeControllers(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 512);
    if (!instance) return findings.verdict("");
    // Controllers 120 to 127 are MIDI's channel-mode messages; each is tried with three values, 24
    // plays of 1024 frames.
    for (uint8_t controller = 120; controller <= 127; ++controller) {
        for (uint8_t value : {0, 64, 127}) {
            vsthost::EventList list = notes({48, 60, 72}, 100);
            // The channel is controller % 16, so 120 goes out on channel index 8 and 127 on 15, at
            // frame 100 of the first block.
            list.addMidi(100, static_cast<uint8_t>(kControlChange | (controller % 16)), controller, value);
            addAudioProblems(findings, instance->play(std::move(list), 1024, 512),
                             "controller " + std::to_string(controller));
        }
    }
    // All notes off on every channel, and the tails die away.
    vsthost::EventList allOff;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        allOff.addMidi(0, static_cast<uint8_t>(kControlChange | channel), kAllNotesOff, 0);
    }
    // Releases at frame 0 on all 16 channels, then one 512-frame play before waiting for silence.
    AudioReport report = instance->play(std::move(allOff), 512, 512);
    // A negative result means the sound never died away; 44100 * 60 is a minute of frames at the
    // 44100 Hz this instance runs at.
    const int64_t rendered = renderUntilSilent(*instance, 512, 44100, 44100 * 60, report);
    addAudioProblems(findings, report, "after all notes off");
    findings.expect(rendered >= 0, "still sounding a minute after all notes off");
    expectStillPlays(context, *instance, findings, "after the controllers");
    return findings.verdict("controllers 120 to 127 with values 0, 64, 127; all notes off ends in silence");
}

Verdict pitchBendExtremes(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    // Low, middle and high notes at full velocity; no note-off follows in this check, so every
    // bend comes after these note-ons.
    instance->send(notes({21, 60, 108}, 127));
    AudioReport report;
    // Both ends, the centre (0, 0x40), and data bytes with the top bit set, 0xFF and 0x80, which
    // MIDI data bytes never have.
    const uint8_t bytes[][2] = {{0, 0}, {0x7F, 0x7F}, {0, 0x40}, {0xFF, 0xFF}, {0x80, 0x80}, {0x7F, 0}};
    for (int block = 0; block < 300; ++block) {
        vsthost::EventList list;
        // 300 blocks over 6 pairs: each pair is sent 50 times, at a random offset inside the
        // block.
        const auto& pair = bytes[block % std::size(bytes)];
        list.addMidi(context.pick(0, kBlock - 1), kPitchBend, pair[0], pair[1]);
        instance->send(list);
        report += instance->render(kBlock);
    }
    addAudioProblems(findings, report, "pitch bend extremes");
    return findings.verdict("pitch bend at both ends, centre, and with data bytes above 127");
}

// Hosts that honour the request for MIDI at resume stop sending it to a
// plug-in that asked once and then falls silent, so one that asks must ask at
// every resume.
Verdict askedAtEveryResume(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    vsthost::Host& host = context.host().host();
    // Counts the audioMasterWantMidi calls the host has seen; openStarted has already resumed
    // once, so zero means the plug-in never asked.
    auto requests = [&host] { return host.requestsWith(audioMasterWantMidi).size(); };
    if (requests() == 0)
        return Verdict::pass("the plug-in does not ask for MIDI at resume, so it need not keep asking");
    constexpr int kResumes = 4;
    // Resumes 2 and 4 suspend first; resume 3 follows resume 2 with no suspend between.
    for (int resume = 2; resume <= kResumes; ++resume) {
        const std::size_t before = requests();
        if (resume % 2 == 0) instance->suspend();  // and a resume without a suspend in between
        instance->resume();
        // Each resume must raise the count over what it was just before that resume.
        findings.expect(requests() > before, "resume " + std::to_string(resume) +
                                                 " sent no audioMasterWantMidi, although the first resume did");
    }
    return findings.verdict("asked for MIDI at each of " + std::to_string(kResumes) + " resumes");
}

// A note-on at a frame offset inside the block sounds from that frame on,
// not from the block's start.
Verdict noteAtItsOffset(Context& context) {
    // Shadows the file's 64-frame kBlock; this check uses 512-frame blocks.
    constexpr VstInt32 kBlock = 512;
    constexpr VstInt32 kOffset = 300;
    constexpr int kBlocksToWait = 4;
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, kBlock);
    if (!instance) return findings.verdict("");
    instance->capture(true);
    // The first captured block has no note, so sound in frames 0 to 511 means the plug-in sounds
    // on its own.
    instance->render(kBlock);
    // The note goes into the second captured block, captured frames 512 to 1023.
    instance->send(notes({60}, 100, kOffset));
    for (int block = 0; block < kBlocksToWait; ++block) instance->render(kBlock);
    instance->capture(false);
    const auto& channels = instance->captured();
    std::size_t firstSound = SIZE_MAX;
    for (const auto& channel : channels) {
        // frame < firstSound stops each channel's scan at the earliest sound found so far, leaving
        // the earliest nonzero frame over all channels.
        for (std::size_t frame = 0; frame < channel.size() && frame < firstSound; ++frame) {
            if (channel[frame] != 0.0f) firstSound = frame;
        }
    }
    if (firstSound < static_cast<std::size_t>(kBlock)) {
        return Verdict::skip("the plug-in sounds before any note, so a note's start cannot be seen");
    }
    if (firstSound == SIZE_MAX) return Verdict::skip("middle C at velocity 100 made no sound to time");
    // Frame within the note's block: first sound at captured frame 812 gives 300 and passes, at
    // 600 gives 88 and fails; sound only in a later block gives 512 or more and passes.
    const std::size_t sounded = firstSound - static_cast<std::size_t>(kBlock);
    findings.expect(sounded >= static_cast<std::size_t>(kOffset), "a note-on at frame offset " +
                                                                      std::to_string(kOffset) + " sounded from frame " +
                                                                      std::to_string(sounded) + " of its block");
    return findings.verdict("a note-on at frame offset " + std::to_string(kOffset) + " sounded from frame " +
                            std::to_string(sounded) + " of its block");
}

}  // namespace

// Registers the ten MIDI checks under their names, in this order.
void addMidiChecks(std::vector<Check>& checks) {
    checks.push_back({"midi.byte-soup", byteSoup});
    checks.push_back({"midi.data-without-status", dataWithoutStatus});
    checks.push_back({"midi.every-note-every-velocity", everyNoteEveryVelocity});
    checks.push_back({"midi.crowded-blocks", crowdedBlocks});
    checks.push_back({"midi.offsets-outside-and-unordered", offsetsOutsideAndUnordered});
    checks.push_back({"midi.sysex-and-other-events", sysexAndOtherEvents});
    checks.push_back({"midi.channel-mode-controllers", channelModeControllers});
    checks.push_back({"midi.pitch-bend-extremes", pitchBendExtremes});
    checks.push_back({"midi.asked-at-every-resume", askedAtEveryResume});
    checks.push_back({"midi.note-at-its-offset", noteAtItsOffset});
}

}  // namespace validate
