// Programs: switching between all of them, numbers that do not exist, and
// names of every length.
#include <climits>

#include "tools/validate/CheckSupport.h"

namespace validate {

namespace {

// One more than kVstMaxProgNameLen, leaving room for the terminating zero. `fits` measures both
// the bytes an answer touched and its string length against this size.
constexpr std::size_t kProgramNameBytes = kVstMaxProgNameLen + 1;

// Holds two notes so that the program switches happen while sound is playing. It sets each program
// once in order and then twice as many random ones. For example, with 4 programs there are 12
// switches: 0, 1, 2, 3 and then 8 picks from 0..3. After each switch, effGetProgram must report
// the program just set, and 256 rendered samples must be clean.
Verdict switching(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    // On failure openStarted has already recorded its own findings, so the verdict only passes
    // them on.
    if (!instance) return findings.verdict("");
    const VstInt32 programs = instance->record().numPrograms;
    instance->send(notes({60, 64}, 90));
    for (VstInt32 round = 0; round < 3 * programs; ++round) {
        // If programs is 0 the loop never runs, so pick is never asked for the empty range 0..-1.
        const VstInt32 program = round < programs ? round : context.pick(0, programs - 1);
        instance->dispatch(effSetProgram, 0, program);
        const VstIntPtr current = instance->dispatch(effGetProgram);
        findings.expect(current == program, "effSetProgram " + std::to_string(program) + " left program " +
                                                std::to_string(current) + " current");
        addAudioProblems(findings, instance->render(256), "program " + std::to_string(program));
    }
    // The program left by the last random switch. Every out-of-range attempt below is measured
    // against it.
    const VstIntPtr settled = instance->dispatch(effGetProgram);
    // Minus one, the first and second numbers past the end, and both extremes of a 32-bit int.
    for (VstIntPtr missing :
         {VstIntPtr{-1}, VstIntPtr{programs}, VstIntPtr{programs + 1}, VstIntPtr{INT_MAX}, VstIntPtr{INT_MIN}}) {
        instance->dispatch(effSetProgram, 0, missing);
        findings.expect(instance->dispatch(effGetProgram) == settled,
                        "effSetProgram " + std::to_string(missing) + " changed the current program");
    }
    addAudioProblems(findings, instance->play(phraseStart(256), 4096, 256), "after missing program numbers");
    return findings.verdict("switched " + std::to_string(3 * programs) +
                            " times; missing numbers left the current program alone");
}

// Reads every program's indexed name and the indexed names of out-of-range numbers, and checks
// that each one fits the field. It then writes three names into the current program and reads each
// one back: one longer than the field, one exactly as long, and an empty one.
Verdict names(Context& context) {
    Findings findings;
    auto instance = openStarted(context, findings);
    if (!instance) return findings.verdict("");
    const VstInt32 programs = instance->record().numPrograms;
    // A name may be left unwritten (a missing program); a written one ends in time.
    auto fits = [&findings](const TextAnswer& text, const std::string& what) {
        // A written answer passes only if it touched at most kProgramNameBytes bytes and its
        // length is at most kVstMaxProgNameLen, so the terminator still fits.
        findings.expect(!text.wrote || (text.touched <= kProgramNameBytes && text.length < kProgramNameBytes),
                        what + ": \"" + text.text + "\" takes " + std::to_string(text.touched) + " bytes, more than " +
                            std::to_string(kProgramNameBytes));
    };
    for (VstInt32 program = 0; program < programs; ++program) {
        fits(askText(*instance, effGetProgramNameIndexed, program), "indexed name " + std::to_string(program));
    }
    for (VstInt32 missing : {-1, programs, programs + 1, INT_MAX, INT_MIN}) {
        fits(askText(*instance, effGetProgramNameIndexed, missing), "indexed name " + std::to_string(missing));
    }
    // Names longer than the field, exactly as long, empty.
    const std::string longName(100, 'x');
    for (const std::string& name : {longName, std::string(kVstMaxProgNameLen, 'y'), std::string()}) {
        std::vector<char> text(name.begin(), name.end());
        // The vector is the buffer passed by pointer, so it needs its own terminating zero.
        text.push_back('\0');
        instance->dispatch(effSetProgramName, 0, 0, text.data());
        const TextAnswer answer = askText(*instance, effGetProgramName);
        fits(answer, "a " + std::to_string(name.size()) + "-character name");
        // Keeping its own names is the plug-in's choice; a host that renames may mind.
        findings.expectOrWarn(
            name.compare(0, answer.length, answer.text) == 0,
            "a " + std::to_string(name.size()) + "-character name came back as \"" + answer.text + "\"");
    }
    return findings.verdict("program names of " + std::to_string(programs) +
                            " programs, missing numbers and over-long names fit in " +
                            std::to_string(kProgramNameBytes) + " bytes");
}

}  // namespace

// Appends both checks in this order under their dotted check names.
void addProgramChecks(std::vector<Check>& checks) {
    checks.push_back({"programs.switching", switching});
    checks.push_back({"programs.names", names});
}

}  // namespace validate
