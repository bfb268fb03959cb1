/*
 * Helpers the checks share. They build note and phrase event lists, split an audio report into
 * failures and warnings, open a started instance, and render until silence. They also copy chunks
 * in and out, read parameter values, and probe text opcodes with a marked buffer. None of them
 * keeps state of its own; each works on the instance, context or findings it is given.
 */
#include "tools/validate/CheckSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace validate {

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kPitchBend = 0xE0;
constexpr unsigned char kTextMarker = 0xA5;
// Fill byte for askText's buffer; any byte that no longer equals it counts as written by the
// plug-in.
constexpr std::size_t kTextBufferSize = 1024;  // far beyond what any text may need

}  // namespace

vsthost::EventList notes(std::initializer_list<int> keys, int velocity, VstInt32 offset) {
    vsthost::EventList events;
    for (int key : keys) {
        events.addMidi(offset, kNoteOn, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
    }
    return events;
}

vsthost::EventList phraseStart(VstInt32 frames) {
    vsthost::EventList events;
    // Spreads the events an eighth of `frames` apart: 256 frames give step 32 and offsets 0 to
    // 192. Eight frames or fewer put every event at offset 0.
    const VstInt32 step = frames > 8 ? frames / 8 : 0;
    events.addMidi(0, kNoteOn, 48, 100);
    events.addMidi(step, kNoteOn, 60, 80);
    events.addMidi(2 * step, kNoteOn, 64, 127);
    events.addMidi(3 * step, kNoteOn, 67, 40);
    events.addMidi(4 * step, kPitchBend, 0x00, 0x50);
    events.addMidi(5 * step, kPitchBend, 0x00, 0x40);
    events.addMidi(6 * step, kNoteOn, 72, 1);
    return events;
}

vsthost::EventList phraseEnd(VstInt32 frames) {
    vsthost::EventList events;
    const VstInt32 step = frames > 8 ? frames / 8 : 0;
    int count = 0;
    for (int key : {48, 60, 64, 67, 72}) {
        // Velocity 0 releases each key that phraseStart struck, one step apart: offsets 0, step,
        // 2·step, 3·step and 4·step.
        events.addMidi(step * count++, kNoteOn, static_cast<uint8_t>(key), 0);
    }
    return events;
}

void addAudioProblems(Findings& findings, const AudioReport& report, const std::string& where, Input input) {
    // Works on a copy. Denormals always move to the hazards, and after hostile input non-finite
    // output moves there too, so only what remains can fail the check.
    AudioReport failures = report;
    AudioReport hazards;
    hazards.denormals = failures.denormals;
    failures.denormals = 0;
    if (input == Input::Hostile) {
        hazards.nonFinite = failures.nonFinite;
        failures.nonFinite = 0;
    }
    if (!failures.clean()) findings.add(where + ": " + failures.problems());
    if (!hazards.clean()) findings.warn(where + ": " + hazards.problems());
}

std::unique_ptr<Instance> openStarted(Context& context, Findings& findings, float sampleRate, VstInt32 blockSize) {
    auto instance = context.open();
    if (!instance) {
        findings.add("no instance: " + context.lastError());
        return nullptr;
    }
    // The host is given the rate and block size before start, so its own settings agree with the
    // ones start passes to the plug-in.
    context.host().setAudioSettings(sampleRate, blockSize);
    instance->start(sampleRate, blockSize);
    return instance;
}

int64_t renderUntilSilent(Instance& instance, VstInt32 blockFrames, int64_t quietFrames, int64_t limitFrames,
                          AudioReport& report) {
    int64_t rendered = 0;
    int64_t quiet = 0;
    while (rendered < limitFrames) {
        const AudioReport block = instance.render(blockFrames);
        report += block;
        rendered += blockFrames;
        // Any block with a non-silent frame resets the run. Quiet is counted in whole blocks, so
        // with 512-frame blocks and quietFrames 1000, two silent blocks in a row are needed, and
        // the return is a multiple of blockFrames.
        quiet = block.nonSilentFrames == 0 ? quiet + blockFrames : 0;
        if (quiet >= quietFrames) return rendered;
    }
    return -1;
}

std::vector<uint8_t> saveChunk(Instance& instance, bool programOnly) {
    void* data = nullptr;
    const VstIntPtr size = instance.dispatch(effGetChunk, programOnly ? 1 : 0, 0, &data);
    // A size of zero or less, or no pointer, yields an empty vector.
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr loadChunk(Instance& instance, std::vector<uint8_t> bytes, bool programOnly) {
    // The host's copy: the plug-in may not keep a pointer into it.
    return instance.dispatch(effSetChunk, programOnly ? 1 : 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
}

std::vector<float> parameterValues(Instance& instance) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < instance.record().numParams; ++i) values.push_back(instance.plugin().getParameter(i));
    return values;
}

bool parametersPlayable(const std::vector<float>& values) {
    for (float value : values) {
        // Written negated so that a NaN, which fails both comparisons, is rejected too.
        if (!(value >= 0.0f && value <= 1.0f)) return false;
    }
    return true;
}

TextAnswer askText(Instance& instance, VstInt32 opcode, VstInt32 index, VstIntPtr value) {
    std::vector<unsigned char> buffer(kTextBufferSize, kTextMarker);
    TextAnswer answer;
    answer.result = instance.dispatch(opcode, index, value, buffer.data());
    // Scans back from the end for the last byte that differs from the marker. touched is that
    // index plus one, so writing "ab" and its zero gives 3.
    for (std::size_t i = buffer.size(); i-- > 0;) {
        if (buffer[i] != kTextMarker) {
            answer.touched = i + 1;
            answer.wrote = true;
            break;
        }
    }
    // The marker is not zero, so any zero found was written by the plug-in; without one, length is
    // the whole buffer.
    const void* zero = std::memchr(buffer.data(), 0, buffer.size());
    answer.length = zero
                        ? static_cast<std::size_t>(static_cast<unsigned char*>(const_cast<void*>(zero)) - buffer.data())
                        : buffer.size();
    // The kept text is capped at 64 characters, whatever length reports.
    answer.text.assign(reinterpret_cast<const char*>(buffer.data()), std::min(answer.length, std::size_t{64}));
    return answer;
}

std::string describeFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace validate
