// Lifecycle: instances created and destroyed in numbers, side by side, at
// every rate and block size hosts use.
#include <algorithm>
#include <numeric>

#include "tools/validate/CheckSupport.h"

namespace validate {

namespace {

// Rounds in openAndClose200; with the pattern below, 20 of the 200 rounds play sound, 80 only
// start and 100 only open.
constexpr int kOpenCloseRounds = 200;
// Instances held open at once; instance i gets kHostSampleRates[i % table size], so the table
// wraps round when it has fewer than 16 rates.
constexpr int kSimultaneousInstances = 16;

Verdict openAndClose200(Context& context) {
    Findings findings;
    // The loop also ends at the first finding, so no more instances are opened once one problem is
    // known.
    for (int round = 0; round < kOpenCloseRounds && !findings.any(); ++round) {
        // instance lives only for this round, so it is released before the next one opens and at
        // most one exists at a time.
        auto instance = context.open();
        if (!findings.expect(instance != nullptr,
                             "round " + std::to_string(round) + ": no instance: " + context.lastError())) {
            // Without an instance nothing else can be checked; the finding just recorded decides
            // the verdict.
            break;
        }
        findings.expect(instance->record().magic == kEffectMagic, "a record without the magic number");
        // Every tenth round goes the whole way to sound; the others only open,
        // and half of those close while still resumed.
        if (round % 10 == 0) {
            instance->start();
            // Rounds 0, 10, ..., 190 play 1024 frames in blocks of 256 after a phrase start, then
            // suspend before the instance is released.
            addAudioProblems(findings, instance->play(phraseStart(256), 1024, 256), "round " + std::to_string(round));
            instance->suspend();
        } else if (round % 2 == 0) {
            instance->start();
        }
    }
    return findings.verdict("opened and closed " + std::to_string(kOpenCloseRounds) + " instances");
}

Verdict sixteenInstances(Context& context) {
    Findings findings;
    // Owns every open instance, so an early return below also releases the ones already opened.
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kSimultaneousInstances; ++i) {
        auto instance = openStarted(context, findings, kHostSampleRates[i % std::size(kHostSampleRates)], 512);
        // One failed open ends the check; the empty summary leaves the findings gathered so far to
        // speak.
        if (!instance) return findings.verdict("");
        instances.push_back(std::move(instance));
    }
    std::vector<std::size_t> order(instances.size());
    // order holds 0..15 and is reshuffled each round, while the vector keeps its order for the
    // per-index silence check.
    std::iota(order.begin(), order.end(), 0);
    // Rendering interleaved: every round visits the instances in a new order.
    for (int round = 0; round < 24; ++round) {
        std::shuffle(order.begin(), order.end(), context.random());
        for (std::size_t index : order) {
            vsthost::EventList events =
                round % 8 == 0 ? notes({context.pick(36, 96)}, context.pick(1, 127)) : vsthost::EventList{};
            instances[index]->send(events);
            // A random length from 1 to 512, never more than the 512 each instance was opened
            // with.
            addAudioProblems(findings, instances[index]->render(context.pick(1, 512)),
                             "instance " + std::to_string(index));
        }
    }
    // Each instance got notes in three rounds, so a synth instance with no non-silent frame is a
    // finding.
    if (context.shape().isSynth()) {
        for (std::size_t i = 0; i < instances.size(); ++i) {
            findings.expect(instances[i]->totals().nonSilentFrames > 0,
                            "instance " + std::to_string(i) + " played notes but stayed silent");
        }
    }
    // Closing in random order; the survivors keep working after each close.
    std::shuffle(instances.begin(), instances.end(), context.random());
    // Closing from the back of the shuffled vector: 15 survivors render after the first close, 14
    // after the second, 120 renders of 128 frames in all and none after the last.
    while (!instances.empty()) {
        instances.back()->close();
        instances.pop_back();
        for (auto& survivor : instances) {
            addAudioProblems(findings, survivor->render(128), "after closing another instance");
        }
    }
    return findings.verdict(std::to_string(kSimultaneousInstances) +
                            " instances rendered interleaved and closed in random order");
}

Verdict everySampleRate(Context& context) {
    Findings findings;
    for (float rate : kHostSampleRates) {
        const std::string name = describeFloat(rate) + " Hz";
        // Set before resume, as hosts do when they start.
        auto before = openStarted(context, findings, rate, 512);
        // A failed open ends the loop and leaves the remaining rates unchecked.
        if (!before) break;
        // A quarter of the rate as the length, e.g. 11025 at 44100 Hz and 2000 at 8000 Hz, so
        // every rate plays for about the same time.
        const AudioReport first = before->play(phraseStart(2048), static_cast<VstInt32>(rate / 4), 512);
        addAudioProblems(findings, first, name + " set before resume");
        if (context.shape().isSynth()) findings.expect(first.nonSilentFrames > 0, name + ": notes stayed silent");

        // Set while resumed and sounding, between two blocks.
        auto after = openStarted(context, findings, 44100.0f, 512);
        if (!after) break;
        // Sound starts at 44100 Hz so that the change below lands between two blocks of a sounding
        // phrase.
        after->play(phraseStart(2048), 2048, 512);
        after->configure(rate, 512);
        // Only audio problems are judged here, not silence.
        const AudioReport second = after->play(phraseEnd(2048), static_cast<VstInt32>(rate / 4), 512);
        addAudioProblems(findings, second, name + " set while resumed");
    }
    return findings.verdict(std::to_string(std::size(kHostSampleRates)) +
                            " rates from 8000 to 384000 Hz, set before and after resume");
}

Verdict everyBlockSize(Context& context) {
    Findings findings;
    // Powers of two alongside odd and prime sizes such as 3, 7 and 17, and 441 and 1000.
    const VstInt32 announced[] = {1, 2, 3, 7, 16, 17, 32, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096, 8192};
    for (VstInt32 size : announced) {
        auto instance = openStarted(context, findings, 44100.0f, size);
        if (!instance) break;
        const std::string name = "block size " + std::to_string(size);
        AudioReport report;
        // At least four blocks and at least 11025 frames: size 1 gives 11025, 2048 gives 11025,
        // 8192 gives 32768.
        const int64_t total = std::max<int64_t>(4 * size, 11025);
        int64_t done = 0;
        for (int block = 0; done < total; ++block) {
            // Full blocks and shorter ones, as hosts do at loop points and ends.
            const VstInt32 frames = block % 3 == 0 ? size : context.pick(1, size);
            vsthost::EventList events;
            if (block == 0) events = phraseStart(frames);
            // Only block 0 starts the phrase and only block 5 ends it; every other block sends an
            // empty list.
            if (block == 5) events = phraseEnd(frames);
            instance->send(events);
            // report adds up all blocks, so problems and the synth silence test cover the whole
            // run at this size.
            report += instance->render(frames);
            done += frames;
        }
        addAudioProblems(findings, report, name);
        if (context.shape().isSynth()) findings.expect(report.nonSilentFrames > 0, name + ": notes stayed silent");
    }
    return findings.verdict(std::to_string(std::size(announced)) +
                            " announced block sizes from 1 to 8192, each call up to the announced size");
}

}  // namespace

// Registers the four checks under their names, in this order.
void addLifecycleChecks(std::vector<Check>& checks) {
    checks.push_back({"lifecycle.open-close-200", openAndClose200});
    checks.push_back({"lifecycle.sixteen-instances", sixteenInstances});
    checks.push_back({"lifecycle.every-sample-rate", everySampleRate});
    checks.push_back({"lifecycle.every-block-size", everyBlockSize});
}

}  // namespace validate
