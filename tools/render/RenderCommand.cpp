/*
 * Runs one invocation of the renderer, from parsed options to an exit code. runRenderCommand
 * parses the arguments and either prints usage or hands the options to a RenderCommand. Its run()
 * keeps a fixed order: choose the plug-in path, refuse outputs that would overwrite inputs, read
 * and schedule the MIDI, open and check the plug-in, send rate and block size before the sound is
 * chosen, optionally save a preset or list the plug-in, and finally render and report. Each
 * failing step leaves its message in the shared error_ string, which fail() prints with the
 * program name.
 */
#include "tools/render/RenderCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "tools/host/Plugin.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DefaultPlugin.h"
#include "tools/render/EventSchedule.h"
#include "tools/render/MidiFileReader.h"
#include "tools/render/OutputTarget.h"
#include "tools/render/PluginListing.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderHost.h"
#include "tools/render/Renderer.h"
#include "tools/render/SoundSetup.h"

namespace render {

namespace {

constexpr const char* kProgramName = "orrelune-render";

using Clock = std::chrono::steady_clock;

// Elapsed time in seconds on the steady clock, which never goes backwards, so a change of the
// system clock cannot make a measured span negative.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak as 20·log10(peak): full scale 1.0 gives "peak 0.0 dBFS" and 0.5 gives about -6.0. Zero is
// reported as silent, which also keeps log10 away from zero.
std::string decibels(float peak) {
    if (peak <= 0.0f) return "silent";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return "peak " + std::string(text);
}

// The precision comes from the argument through %.*f, so fixed(12.56, 1) gives "12.6".
std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Every format other than WavFloat counts as integer, and only those are marked as clipped in the
// summary.
bool isIntegerFormat(OutputFormat format) { return format != OutputFormat::WavFloat; }

// A library that is not an instrument, or that has no way for us to get
// its sound, is refused before anything is rendered.
bool checkInstrument(vsthost::Plugin& plugin, const std::string& path, std::string& error) {
    const AEffect& effect = *plugin.effect();
    // An instrument is recognised by either its synth flag or the category it reports, so a
    // plug-in that sets only one of the two still passes.
    if ((effect.flags & effFlagsIsSynth) == 0 && plugin.dispatch(effGetPlugCategory) != kPlugCategSynth) {
        error = path + ": the plug-in is an effect, not an instrument";
        return false;
    }
    if (effect.numOutputs < 1) {
        error = path + ": the plug-in has no audio outputs";
        return false;
    }
    // Replacing processing must be both advertised in the flags and present as a function, since
    // the renderer calls it on every block.
    if ((effect.flags & effFlagsCanReplacing) == 0 || !effect.processReplacing) {
        error = path + ": the plug-in cannot render into replacing buffers, the only way this renderer takes sound";
        return false;
    }
    return true;
}

class RenderCommand {
public:
    // Keeps references only, so the command line and the context must outlive the command.
    RenderCommand(const CommandLine& line, const CommandContext& context)
        : line_(line),
          context_(context) {}

    // The plug-in path is chosen before the overwrite check because the library is one of the
    // inputs it compares. MIDI reading is timed on its own for the statistics. The plug-in is
    // loaded and its sound set up even when nothing is rendered, so that a preset can still be
    // saved or the plug-in listed, and the command then ends with success.
    int run() {
        if (!choosePlugin() || !outputsSpareInputs()) return fail();
        const Clock::time_point start = Clock::now();
        if (line_.renders() && !readMidi()) return fail();
        readingSeconds_ = secondsSince(start);
        if (!loadPlugin() || !setUpSound()) return fail();
        if (line_.savePresetPath && !savePresetFile(*plugin_, *line_.savePresetPath, error_)) return fail();
        if (line_.list) printPluginListing(*plugin_, pluginPath_, report());
        if (!line_.renders()) return kExitSuccess;
        return render();
    }

private:
    // Each step sets error_ before it returns false, so this prints the message of whichever step
    // failed and returns the failure exit code.
    int fail() {
        context_.err << kProgramName << ": " << error_ << "\n";
        return kExitFailure;
    }

    // Scheduling errors get the MIDI path put in front of them here, while errors from reading the
    // file are reported as readMidiFile wrote them.
    bool readMidi() {
        std::optional<MidiFile> file = readMidiFile(*line_.midiPath, error_);
        if (!file) return false;
        schedule_ = EventSchedule::build(*file, line_.sampleRate, error_, line_.sustainPedal);
        if (!schedule_) error_ = *line_.midiPath + ": " + error_;
        return schedule_.has_value();
    }

    // An explicit path wins. Otherwise findDefaultPlugin is asked, and the message it leaves in
    // error_ is what gets reported when it finds none.
    bool choosePlugin() {
        if (line_.pluginPath) {
            pluginPath_ = *line_.pluginPath;
        } else if (std::optional<std::string> found = findDefaultPlugin(error_)) {
            pluginPath_ = *found;
        } else {
            return false;
        }
        return true;
    }

    // Checked before anything is read or written: an output that is one of
    // the inputs (through a symbolic or a hard link too) would destroy it,
    // and two outputs in one file would leave only the last. One pair is
    // allowed: saving the sound over the preset it was loaded from is how a
    // preset is edited, and the preset is read whole before the new one
    // replaces it in one step.
    bool outputsSpareInputs() {
        // savePresetMayReplace marks the one input that the saved preset is allowed to overwrite.
        struct Input {
            const char* what;
            std::string path;
            bool savePresetMayReplace;
        };
        std::vector<Input> inputs;
        if (line_.midiPath) inputs.push_back({"the MIDI file", *line_.midiPath, false});
        if (line_.sound.presetPath) inputs.push_back({"the preset file", *line_.sound.presetPath, true});
        // The plug-in library is always an input, since choosePlugin has already fixed its path.
        inputs.push_back({"the plug-in library", pluginPath_, false});
        std::vector<std::string> outputs;
        if (line_.outputPath) outputs.push_back(*line_.outputPath);
        if (line_.savePresetPath) outputs.push_back(*line_.savePresetPath);
        for (const std::string& output : outputs) {
            const bool isSavedPreset = line_.savePresetPath && output == *line_.savePresetPath;
            for (const auto& [what, input, savePresetMayReplace] : inputs) {
                if (isSavedPreset && savePresetMayReplace) continue;
                if (sameExistingFile(output, input)) {
                    error_ = output + ": is the same file as " + what + " " + input + "; an input is never overwritten";
                    return false;
                }
            }
        }
        // There are at most two outputs, so this single comparison covers the pair.
        if (outputs.size() == 2 && sameExistingFile(outputs[0], outputs[1])) {
            error_ = outputs[1] + ": is the same file as the audio output " + outputs[0];
            return false;
        }
        return true;
    }

    // Standard output carries the audio when it is the output, so reports
    // go to the error stream then.
    std::ostream& report() const {
        // An absent option compared with "-" is false, so reports stay on standard output unless
        // an output really is "-".
        const bool audioOnStandardOutput = line_.outputPath == "-" || line_.savePresetPath == "-";
        return audioOnStandardOutput ? context_.err : context_.out;
    }

    // The order matters. The library is opened first, and the RenderHost installs its request
    // handler on host_ before the plug-in is created, so the plug-in's requests get answers from
    // then on. effOpen is sent only after the instrument check has passed.
    bool loadPlugin() {
        library_ = vsthost::PluginLibrary::open(pluginPath_, error_);
        if (!library_) return false;
        renderHost_ = std::make_unique<RenderHost>(host_);
        plugin_ = vsthost::Plugin::create(*library_, host_, error_);
        if (!plugin_ || !checkInstrument(*plugin_, pluginPath_, error_)) return false;
        plugin_->dispatch(effOpen);
        return true;
    }

    // Rate and block size reach the plug-in through prepare() before the preset, program and
    // parameters are applied. settleFromProgramChunk is called for every plug-in and returns at
    // once for those that do not use program chunks.
    bool setUpSound() {
        RenderSettings settings;
        settings.sampleRate = line_.sampleRate;
        settings.blockSize = line_.blockSize;
        settings.tailSeconds = line_.tailSeconds;
        renderer_ = std::make_unique<Renderer>(*plugin_, *renderHost_, settings);
        renderer_->prepare();
        if (!applySoundOptions(*plugin_, line_.sound, error_)) return false;
        settleFromProgramChunk(*plugin_);
        return true;
    }

    int render() {
        // A format given on the command line wins; otherwise the format follows from the output
        // path.
        const OutputFormat format = line_.format.value_or(outputFormatForPath(*line_.outputPath));
        // The writer is told the most frames the render can produce (the piece plus its longest
        // tail) before anything is rendered.
        std::unique_ptr<AudioFileWriter> writer =
            AudioFileWriter::create(*line_.outputPath, format, renderer_->outputChannels(),
                                    static_cast<int>(line_.sampleRate), renderer_->mostFrames(*schedule_), error_);
        if (!writer) return fail();
        // The bar is drawn only when the context allows it and quiet output was not asked for. It
        // is also handed the context's stop flag and is passed to the renderer as its observer.
        ProgressBar progress(context_.err, context_.progressVisible && !line_.quiet, line_.sampleRate,
                             context_.stopFlag);
        const Clock::time_point start = Clock::now();
        const std::optional<RenderResult> result = renderer_->run(*schedule_, *writer, &progress, error_);
        // finish() runs before the result is checked, so the bar is closed after a failed or
        // interrupted render too.
        progress.finish();
        if (!result) return fail();
        const Clock::time_point finishStart = Clock::now();
        // A failed commit fails the command even though every block has already been written.
        if (!writer->commit(error_)) return fail();
        const double finishSeconds = secondsSince(finishStart);
        // renderSeconds starts before the render and so includes the commit, while finishSeconds
        // measures the commit alone.
        const double renderSeconds = secondsSince(start);
        if (!line_.quiet) printSummary(*result, format, renderSeconds);
        if (line_.stats) printStats(*result, renderSeconds, finishSeconds);
        return kExitSuccess;
    }

    void printSummary(const RenderResult& result, OutputFormat format, double renderSeconds) {
        // The duration comes from the frames actually written, tail included: 132300 frames at
        // 44100 Hz is 3 s.
        const double seconds = static_cast<double>(result.frames) / line_.sampleRate;
        std::string line = *line_.outputPath + ": " + formatDuration(seconds) + " of " +
                           outputFormatDescription(format) + " at " + std::to_string(line_.sampleRate) + " Hz, " +
                           (renderer_->outputChannels() == 2 ? "stereo" : "mono") + ", " + decibels(result.peak);
        // A peak above 1.0 counts as clipped only in integer formats; a float file keeps it.
        if (result.peak > 1.0f && isIntegerFormat(format)) line += " (clipped)";
        // Speed is audio seconds over render seconds, with the divisor held at no less than 1e-9
        // so a zero time cannot divide by zero. For example, 60 s of audio rendered in 4 s gives
        // 15.0x.
        line += ", rendered at " + fixed(seconds / std::max(renderSeconds, 1e-9), 1) + "x real time";
        // tailCut is set only when the tail waited for silence and reached its limit, so the limit
        // printed is always kLongestTailSeconds.
        if (result.tailCut) {
            line += "; the sound had not died away when the tail stopped at " +
                    fixed(Renderer::kLongestTailSeconds, 0) + " s";
        }
        if (result.nonFiniteSamples > 0) {
            const bool one = result.nonFiniteSamples == 1;
            line += "; the plug-in produced " + std::to_string(result.nonFiniteSamples) +
                    (one ? " sample that was not a number" : " samples that were not numbers") + ", written as silence";
        }
        report() << line << "\n";
    }

    // Where the time went, so the renderer's own share can be checked.
    // Writing counts converting and writing every block, then finishing the file.
    void printStats(const RenderResult& result, double renderSeconds, double finishSeconds) {
        // The render time already holds the plug-in, scheduling and writing times, so the total is
        // reading plus render. "Own" is everything except the plug-in. With reading 0.1,
        // scheduling 0.2, writing 0.3 and a 4.0 s render, own is 0.6 of 4.1, or 14.6%.
        const double writing = result.writingSeconds + finishSeconds;
        const double total = readingSeconds_ + renderSeconds;
        const double own = readingSeconds_ + result.schedulingSeconds + writing;
        auto share = [total](double part) { return fixed(part, 3) + " s (" + fixed(100.0 * part / total, 1) + "%)"; };
        report() << "time: plug-in " << share(result.pluginSeconds) << ", reading MIDI " << share(readingSeconds_)
                 << ", scheduling events " << share(result.schedulingSeconds) << ", writing audio " << share(writing)
                 << ", total " << fixed(total, 3) << " s\n"
                 << "renderer's own share (reading, scheduling, writing): " << fixed(100.0 * own / total, 1) << "%\n";
    }

    const CommandLine& line_;
    const CommandContext& context_;
    std::string error_;
    // Empty until readMidi succeeds. render() dereferences it, and it is reached only when the
    // command renders, which is when readMidi ran.
    std::optional<EventSchedule> schedule_;
    std::string pluginPath_;
    double readingSeconds_ = 0.0;
    // Declared in the order they must be built; destroyed in reverse, so the
    // plug-in closes before its host and its library go.
    std::unique_ptr<vsthost::PluginLibrary> library_;
    vsthost::Host host_;
    std::unique_ptr<RenderHost> renderHost_;
    std::unique_ptr<vsthost::Plugin> plugin_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace

// A parse error exits with the usage code and points to --help. Help is printed to standard output
// and the command stops there, whatever other options were given.
int runRenderCommand(const std::vector<std::string>& arguments, const CommandContext& context) {
    std::string error;
    std::optional<CommandLine> line = parseCommandLine(arguments, error);
    if (!line) {
        context.err << kProgramName << ": " << error << "\n"
                    << "Run '" << kProgramName << " --help' for the options.\n";
        return kExitUsage;
    }
    if (line->help) {
        context.out << usageText();
        return kExitSuccess;
    }
    return RenderCommand(*line, context).run();
}

}  // namespace render
