// Host misbehaviour: calls out of order, blocks larger than announced, no
// callback, odd answers to the version probe, every opcode.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/validate/CheckSupport.h"

namespace validate {

namespace {

// Block size announced by most checks here, and the length that phrases are spread over.
constexpr VstInt32 kBlock = 512;

// Plays at an instance that was opened and configured but never resumed, and again after a
// suspend. Each of those renders must still write clean output.
Verdict processWhileSuspended(Context& context) {
    Findings findings;
    auto instance = context.open();
    if (!findings.expect(instance != nullptr, "no instance: " + context.lastError())) return findings.verdict("");
    // Never resumed.
    instance->dispatch(effOpen);
    instance->configure(44100.0f, kBlock);
    // A queued note gives a plug-in that processes while unresumed something to sound.
    instance->send(notes({60}, 100));
    addAudioProblems(findings, instance->render(kBlock), "before any resume");
    addAudioProblems(findings, instance->render(4 * kBlock), "a long block before any resume");
    // Resumed, played, suspended.
    instance->resume();
    // This play only sets up sounding notes before the suspend; its report is not judged.
    instance->play(phraseStart(kBlock), 4 * kBlock, kBlock);
    instance->suspend();
    instance->send(notes({64}, 100));
    addAudioProblems(findings, instance->render(kBlock), "after suspend");
    addAudioProblems(findings, instance->render(8192), "a long block after suspend");
    // And back to normal.
    instance->resume();
    addAudioProblems(findings, instance->play(phraseEnd(kBlock), 4 * kBlock, kBlock), "after resuming again");
    return findings.verdict("processReplacing before resume and after suspend wrote clean output");
}

// Announces 64 frames, then renders blocks from 65 up to 32768 frames. Each block is judged alone,
// and their sum tells whether a synth sounded at all.
Verdict blocksLargerThanAnnounced(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 64);
    if (!instance) return findings.verdict("");
    instance->send(phraseStart(64));
    AudioReport report;
    // The 64 returns to the announced size between two oversized blocks.
    for (VstInt32 frames : {65, 128, 1000, 8192, 64, 32768}) {
        const AudioReport block = instance->render(frames);
        addAudioProblems(findings, block, std::to_string(frames) + " frames after announcing 64");
        report += block;
    }
    // Silence counts as a failure only when the shape reports a synth.
    if (context.shape().isSynth()) {
        findings.expect(report.nonSilentFrames > 0, "notes stayed silent in the oversized blocks");
    }
    return findings.verdict("blocks of up to 32768 frames after announcing 64 were written in full");
}

Verdict zeroAndNegativeFrames(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    instance->send(phraseStart(kBlock));
    // Each call must leave the outputs untouched, INT_MIN included, whose negation overflows a
    // 32-bit int.
    for (VstInt32 frames : {0, -1, -64, -kBlock, INT_MIN}) {
        findings.expect(instance->renderWritesNothing(frames),
                        "a call with " + std::to_string(frames) + " frames wrote into the outputs");
    }
    // Releases the phrase's notes and checks that normal blocks still come out clean.
    addAudioProblems(findings, instance->play(phraseEnd(kBlock), 4 * kBlock, kBlock), "afterwards");
    return findings.verdict("calls of 0, -1, -64, -512 and INT_MIN frames wrote nothing");
}

Verdict doubleResumeAndSuspend(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 64);
    if (!instance) return findings.verdict("");
    // Only sets up sounding notes at block size 64; not judged.
    instance->play(phraseStart(64), 1024, 64);
    // A second resume with a larger block size announced in between.
    instance->configure(44100.0f, 4096);
    instance->resume();
    addAudioProblems(findings, instance->play({}, 8192, 4096), "blocks of 4096 after a second resume");
    instance->suspend();
    // Two suspends in a row, then a new rate and block size, then two resumes.
    instance->suspend();
    instance->configure(48000.0f, 256);
    instance->resume();
    instance->resume();
    addAudioProblems(findings, instance->play(phraseEnd(256), 4096, 256), "after double suspend and resume");
    return findings.verdict("double resume, double suspend, and block sizes changed in between");
}

Verdict eventsWithoutAudio(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings, 44100.0f, 256);
    if (!instance) return findings.verdict("");
    // Several lists for one block, as a host that skipped audio calls sends them.
    for (int list = 0; list < 20; ++list) {
        vsthost::EventList events;
        for (int i = 0; i < 64; ++i) {
            // Odd i sends a note-off (0x80) and even i a note-on, on keys 30 to 93 at offsets 0 to
            // 252, all inside a 256-frame block. For example, i = 63 is key 93 released at offset
            // 252.
            events.addMidi(i * 4, static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<uint8_t>(30 + i), 100);
        }
        instance->send(events);
    }
    // All 20 lists, 1280 events, reach the plug-in before this single block.
    addAudioProblems(findings, instance->render(256), "after 20 lists without audio");
    // Lists, then a suspend and a resume before any audio.
    instance->send(phraseStart(256));
    instance->suspend();
    instance->resume();
    addAudioProblems(findings, instance->play({}, 4096, 256), "after lists across a suspend");
    // Lists and then the instance closes.
    instance->send(phraseStart(256));
    // No audio follows this list; the instance closes with it still pending.
    instance->close();
    return findings.verdict("20 lists of 64 events without audio, then lists across suspend and close");
}

// Twenty times, opens an instance, plays it and closes it with notes still sounding. Block sizes
// cycle through 128, 256, 512, 1024 and 2048 by round % 5.
Verdict closeWhileResumed(Context& context) {
    Findings findings;
    for (int round = 0; round < 20; ++round) {
        auto instance = openStarted(context, findings, 44100.0f, 128 << (round % 5));
        // openStarted has already recorded the refusal, so the loop just stops.
        if (!instance) break;
        instance->play(phraseStart(128), 2048, 128);
        // effClose with notes sounding and the instance still resumed.
        instance->close();
    }
    return findings.verdict("20 instances closed while resumed and sounding");
}

// An instance given no host callback may refuse to open, which passes. If it opens, it must play,
// take parameters and chunks, and come through a suspend and resume.
Verdict nullHostCallback(Context& context) {
    Findings findings;
    auto instance = context.openWith(nullptr);
    if (!instance) return Verdict::pass("refused to start without a host callback");
    instance->start();
    addAudioProblems(findings, instance->play(phraseStart(kBlock), 8192, kBlock), "without a callback");
    for (VstInt32 i = 0; i < instance->record().numParams; ++i) instance->plugin().setParameter(i, 0.5f);
    // The chunk calls run only when the shape reports program chunks: first a 3-byte zero chunk,
    // then the plug-in's own chunk.
    if (context.shape().programChunks()) {
        loadChunk(*instance, std::vector<uint8_t>(3, 0), false);  // refused chunks tell the host... which is absent
        loadChunk(*instance, saveChunk(*instance, false), false);
    }
    instance->suspend();
    instance->resume();
    addAudioProblems(findings, instance->play(phraseEnd(kBlock), 8192, kBlock), "without a callback, resumed again");
    return findings.verdict("an instance without a host callback played, took parameters and chunks");
}

// Each version answer gets a fresh instance. The summary lists the answers in order, for example
// "host version 0 refused; host version 1 played; ...".
Verdict versionProbeAnswers(Context& context) {
    Findings findings;
    std::string summary;
    for (VstIntPtr version : {VstIntPtr{0}, VstIntPtr{1}, VstIntPtr{2300}, VstIntPtr{2400}}) {
        context.host().setVersionAnswer(version);
        auto instance = context.open();
        const std::string name = "host version " + std::to_string(version);
        if (!instance) {
            // Only a host that answers 0 may be turned away.
            findings.expect(version == 0, name + ": no instance: " + context.lastError());
            summary += name + " refused; ";
            continue;
        }
        instance->start();
        addAudioProblems(findings, instance->play(phraseStart(kBlock), 4096, kBlock), name);
        summary += name + " played; ";
    }
    // Puts the answer back to 2400, so the checks that follow see that value rather than the last
    // one tried.
    context.host().setVersionAnswer(2400);
    // Drops the trailing "; ". Every pass of the loop appends, so the summary is never shorter
    // than two characters.
    return findings.verdict(summary.substr(0, summary.size() - 2));
}

// Plays the phrase after each of five unusable sample rates. The suspend before each configure
// makes the rate change fall between a suspend and a resume.
Verdict unusableSampleRates(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    const float rates[] = {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float rate : rates) {
        instance->suspend();
        instance->configure(rate, kBlock);
        instance->resume();
        const std::string name = "sample rate " + describeFloat(rate);
        const AudioReport report = instance->play(phraseStart(kBlock), 4096, kBlock);
        addAudioProblems(findings, report, name);
        // Releases the notes before the next rate; this block is not judged.
        instance->play(phraseEnd(kBlock), kBlock, kBlock);
    }
    return findings.verdict("sample rates 0, negative, NaN and infinite gave clean output");
}

// Every opcode with harmless arguments: a zeroed buffer wherever a pointer
// may be read or written, value and index 0. Opcodes whose records carry
// pointers of their own (offline tasks, variable I/O) are left out: a zeroed
// record is not one a host would send.
Verdict everyOpcode(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    // 64 KiB of zeroes, cleared before every call so that one opcode's writes never become the
    // next one's input.
    std::vector<unsigned char> scratch(1 << 16, 0);
    int called = 0;
    // Covers -1 to 100 inclusive, skipping the listed opcodes; called counts only those
    // dispatched.
    for (VstInt32 opcode = -1; opcode <= 100; ++opcode) {
        // These need arguments of their own and have checks of their own.
        if (opcode == effClose || opcode == effEditOpen || opcode == effEditClose || opcode == effProcessEvents ||
            opcode == effSetChunk || opcode == effMainsChanged || opcode == effSetSampleRate ||
            opcode == effSetBlockSize || opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement ||
            opcode == effSetBlockSizeAndSampleRate || opcode == effOfflineNotify || opcode == effOfflinePrepare ||
            opcode == effOfflineRun || opcode == effProcessVarIo) {
            continue;
        }
        std::fill(scratch.begin(), scratch.end(), 0);
        instance->dispatch(opcode, 0, 0, scratch.data(), 0.0f);
        ++called;
    }
    // Three opcodes beyond the loop's range: 1000 and the two ends of VstInt32.
    instance->dispatch(1000, 0, 0, scratch.data(), 0.0f);
    instance->dispatch(INT_MAX, 0, 0, scratch.data(), 0.0f);
    instance->dispatch(INT_MIN, 0, 0, scratch.data(), 0.0f);
    // The speaker arrangement opcodes pass arrangements by address in value and ptr.
    VstSpeakerArrangement input{};
    VstSpeakerArrangement output{};
    output.numChannels = 2;
    instance->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output);
    VstSpeakerArrangement* inputOut = nullptr;
    VstSpeakerArrangement* outputOut = nullptr;
    // Here the value and pointer arguments each carry the address of a pointer the plug-in may
    // fill.
    instance->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inputOut), &outputOut);
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "", "bypass"}) {
        // Copied into a writable buffer with its terminating zero, so the plug-in never gets a
        // pointer into a string literal.
        std::vector<char> text(capability, capability + std::strlen(capability) + 1);
        const VstIntPtr answer = instance->dispatch(effCanDo, 0, 0, text.data());
        // Answers outside -1 to 1 are findings.
        findings.expect(answer >= -1 && answer <= 1,
                        "effCanDo \"" + std::string(capability) + "\" answered " + std::to_string(answer));
    }
    addAudioProblems(findings, instance->play(phraseStart(kBlock), 8192, kBlock), "after every opcode");
    // The 5 are the three out-of-range opcodes and the two speaker-arrangement calls; the effCanDo
    // calls are not counted.
    return findings.verdict(std::to_string(called + 5) + " opcodes from -1 to 100 and beyond, then clean output");
}

// Hosts ask about capabilities to choose what to send; a yes to one the
// plug-in cannot have gets it events or calls it does not handle.
Verdict unknownCapabilities(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    // Only a yes fails; 0 and -1 both leave the capability unclaimed. Each text is a std::string
    // copy, so its data() is writable.
    for (std::string text : {"vstValidatorMadeUpCapability", "", "receiveVstMidiEventsAndMore", "?"}) {
        const VstIntPtr answer = instance->dispatch(effCanDo, 0, 0, text.data());
        findings.expect(answer != 1, "effCanDo \"" + text + "\" answered yes");
    }
    return findings.verdict("made-up capabilities were not claimed");
}

}  // namespace

void addHostMisbehaviourChecks(std::vector<Check>& checks) {
    // Registered in the order they run. Each check opens its own instances, so none relies on an
    // earlier check's instance.
    checks.push_back({"host.process-while-suspended", processWhileSuspended});
    checks.push_back({"host.blocks-larger-than-announced", blocksLargerThanAnnounced});
    checks.push_back({"host.zero-and-negative-frames", zeroAndNegativeFrames});
    checks.push_back({"host.double-resume-and-suspend", doubleResumeAndSuspend});
    checks.push_back({"host.events-without-audio", eventsWithoutAudio});
    checks.push_back({"host.close-while-resumed", closeWhileResumed});
    checks.push_back({"host.null-callback", nullHostCallback});
    checks.push_back({"host.version-probe-answers", versionProbeAnswers});
    checks.push_back({"host.unusable-sample-rates", unusableSampleRates});
    checks.push_back({"host.every-opcode", everyOpcode});
    checks.push_back({"host.unknown-capabilities", unknownCapabilities});
}

}  // namespace validate
