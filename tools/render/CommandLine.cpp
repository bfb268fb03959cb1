/*
 * Turns the argument list into a CommandLine. ArgumentCursor hands out the arguments one at a time
 * and splits a '--name=value' argument into its option and an inline value. Each option is matched
 * first against the names that take a value, which fetch it from the cursor and parse it into its
 * field, and then against the flags. Any other argument, including a lone '-', and every argument
 * after '--' is collected as a file name. Once all arguments are read, checkFiles decides whether
 * the files fit the options, unless help was asked for, which skips that check.
 */
#include "tools/render/CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace render {

namespace {

// Bounds for --rate in hertz, both inclusive, so '--rate 7999' fails with a message naming 8000 to
// 384000.
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 384000;
// Largest --block in frames; the smallest, 1, is given at the call site.
constexpr int32_t kLargestBlock = 16384;
// Longest --tail in seconds, one hour; parseSeconds also prints it, cut to a whole number, in its
// error.
constexpr double kLongestTail = 3600.0;

// Walks the arguments; options take their value from the next argument or
// after an '=' in the same one ("--rate=48000").
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& arguments)
        : arguments_(arguments) {}

    bool done() const { return index_ >= arguments_.size(); }
    // Returns the argument whole, with no '=' split; it is used after '--', so '--rate=1' there is
    // taken as a file name.
    std::string nextAsIs() { return arguments_[index_++]; }
    // Splits only arguments that begin with '--' and contain '=': '--rate=48000' returns '--rate'
    // and keeps '48000' for value(), while '-r=48000' and 'a=b.mid' come back unchanged. Each call
    // first drops any inline value left by the previous argument.
    std::string next() {
        std::string argument = arguments_[index_++];
        inlineValue_.reset();
        const std::size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue_ = argument.substr(equals + 1);
            argument.resize(equals);
        }
        return argument;
    }
    // Uses the inline value first and consumes it; otherwise it takes the following argument
    // whatever it looks like, so '--tail -1' hands '-1' to the parser, which rejects it by range
    // rather than as a missing value. At the end of the list it fails with the error set.
    bool value(const std::string& option, std::string& value, std::string& error) {
        if (inlineValue_) {
            value = *inlineValue_;
            inlineValue_.reset();
            return true;
        }
        if (done()) {
            error = option + " needs a value";
            return false;
        }
        value = arguments_[index_++];
        return true;
    }
    // True when the value of a '--name=value' argument was never taken; parseCommandLine uses this
    // to reject a value on a flag, as in '--quiet=yes'.
    bool unusedValue() const { return inlineValue_.has_value(); }

private:
    // A reference, so the vector given to the constructor must outlive the cursor;
    // parseCommandLine keeps both within one call.
    const std::vector<std::string>& arguments_;
    std::size_t index_ = 0;
    std::optional<std::string> inlineValue_;
};

// Parses base-10 text as a long and checks it against an inclusive range. The empty check is
// needed because strtol on an empty string leaves end at the terminator, which would pass as 0.
// The *end test catches trailing text such as '48k'. Example: '--block 0' fails with 'expected a
// whole number from 1 to 16384'.
bool parseWhole(const std::string& option, const std::string& text, long lowest, long highest, long& value,
                std::string& error) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < lowest || value > highest) {
        error = option + " " + text + ": expected a whole number from " + std::to_string(lowest) + " to " +
                std::to_string(highest);
        return false;
    }
    return true;
}

// Same checks for a decimal number of seconds. isfinite rejects 'nan' and 'inf', which strtod
// accepts, and the range is 0 to kLongestTail inclusive, so '--tail 0' is allowed.
bool parseSeconds(const std::string& option, const std::string& text, double& value, std::string& error) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > kLongestTail) {
        error = option + " " + text + ": expected a number of seconds from 0 to " +
                std::to_string(static_cast<int>(kLongestTail));
        return false;
    }
    return true;
}

// Stores an already fetched value into the field its option names. It is called only for options
// that takesValue accepts, so both lists must name the same options; an option listed only in
// takesValue would be accepted and its value dropped by the final return.
bool parseValueOption(const std::string& option, const std::string& value, CommandLine& line, std::string& error) {
    long whole = 0;
    if (option == "--plugin" || option == "-p") {
        line.pluginPath = value;
    } else if (option == "--program") {
        line.sound.program = value;
    } else if (option == "--param") {
        // Repeated --param options add up in order, and the first setting that
        // parseParameterSetting rejects ends parsing with its error.
        std::optional<ParameterSetting> setting = parseParameterSetting(value, error);
        if (!setting) return false;
        line.sound.parameters.push_back(*setting);
    } else if (option == "--preset") {
        line.sound.presetPath = value;
    } else if (option == "--save-preset") {
        line.savePresetPath = value;
    } else if (option == "--rate" || option == "-r") {
        if (!parseWhole(option, value, kLowestRate, kHighestRate, whole, error)) return false;
        line.sampleRate = static_cast<uint32_t>(whole);
    } else if (option == "--block" || option == "-b") {
        if (!parseWhole(option, value, 1, kLargestBlock, whole, error)) return false;
        line.blockSize = static_cast<int32_t>(whole);
    } else if (option == "--format" || option == "-f") {
        // outputFormatNamed yields nothing for an unknown name, and the error then lists the names
        // that outputFormatNames gives.
        line.format = outputFormatNamed(value);
        if (!line.format) {
            error = option + " " + value + ": expected one of " + outputFormatNames();
            return false;
        }
    } else if (option == "--tail") {
        double seconds = 0.0;
        if (!parseSeconds(option, value, seconds, error)) return false;
        line.tailSeconds = seconds;
    }
    return true;
}

// Decides whether an option consumes a value before any value is read.
bool takesValue(const std::string& option) {
    for (const char* name : {"--plugin", "-p", "--program", "--param", "--preset", "--save-preset", "--rate", "-r",
                             "--block", "-b", "--format", "-f", "--tail"}) {
        if (option == name) return true;
    }
    return false;
}

// Sets the field for a known flag and returns false for anything else, which the caller reports as
// an unknown option; repeating a flag changes nothing.
bool parseFlag(const std::string& option, CommandLine& line) {
    if (option == "--list") {
        line.list = true;
    } else if (option == "--quiet" || option == "-q") {
        line.quiet = true;
    } else if (option == "--stats") {
        line.stats = true;
    } else if (option == "--pedal") {
        line.sustainPedal = true;
    } else if (option == "--help" || option == "-h") {
        line.help = true;
    } else {
        return false;
    }
    return true;
}

// Checks the file count against the options in this order: more than two fails; --list wants none;
// a single file fails; no files fails unless --list or --save-preset makes rendering optional.
// Only with exactly two are midiPath and outputPath set, the first file as input and the second as
// output, so --save-preset with no files leaves renders() false.
bool checkFiles(const std::vector<std::string>& files, CommandLine& line, std::string& error) {
    if (files.size() > 2) {
        error = "too many files: give one MIDI file and one output file";
        return false;
    }
    if (line.list && !files.empty()) {
        error = "--list prints the plug-in's programs and parameters and renders nothing; leave out the files";
        return false;
    }
    if (files.size() == 1) {
        error = "no output file: give the MIDI file and then the audio file to write";
        return false;
    }
    if (files.empty() && !line.list && !line.savePresetPath) {
        error = "no MIDI file: give the MIDI file and the audio file to write";
        return false;
    }
    if (files.size() == 2) {
        line.midiPath = files[0];
        line.outputPath = files[1];
    }
    return true;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    std::vector<std::string> files;
    ArgumentCursor cursor(arguments);
    // Set by '--'; after it every argument is a file, even one that begins with '-'.
    bool optionsEnded = false;
    while (!cursor.done()) {
        if (optionsEnded) {
            files.push_back(cursor.nextAsIs());
            continue;
        }
        const std::string argument = cursor.next();
        if (argument == "--") {
            optionsEnded = true;
        } else if (takesValue(argument)) {
            std::string value;
            if (!cursor.value(argument, value, error) || !parseValueOption(argument, value, line, error)) {
                return std::nullopt;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            if (!parseFlag(argument, line)) {
                error = "unknown option " + argument;
                return std::nullopt;
            }
            // Checked after parseFlag, so an unknown '--name=x' is reported as an unknown option
            // rather than as an unwanted value.
            if (cursor.unusedValue()) {
                error = argument + " takes no value";
                return std::nullopt;
            }
        } else {
            files.push_back(argument);
        }
    }
    // Help skips the file checks, so '--help' alone or with any files returns a line instead of an
    // error.
    if (line.help) return line;
    if (!checkFiles(files, line, error)) return std::nullopt;
    return line;
}

// Splices in outputFormatNames so the --format line shows the names the parser accepts; the stated
// defaults for rate and block match the CommandLine field initialisers.
std::string usageText() {
    return "usage: orrelune-render [options] MIDI-FILE AUDIO-FILE\n"
           "       orrelune-render [options] --list\n"
           "\n"
           "Plays a Standard MIDI File (format 0 or 1) through a VST 2.4 instrument and\n"
           "writes the sound to a WAV or FLAC file.\n"
           "\n"
           "Sound:\n"
           "  -p, --plugin PATH        instrument library (default: Orrelune.so next to this\n"
           "                           program, else the one built with it)\n"
           "      --program N|NAME     program by number (from 0) or by name\n"
           "      --param NAME=VALUE   parameter by the name the plug-in reports, value 0 to 1;\n"
           "                           may be repeated\n"
           "      --preset FILE        load a program (.fxp) or bank (.fxb) preset file\n"
           "      --save-preset FILE   save the sound after the options above (.fxp or .fxb);\n"
           "                           without files, nothing is rendered\n"
           "      --list               print the plug-in's identity, programs and parameters\n"
           "  A bank preset loads first, then --program chooses within it, then a program\n"
           "  preset loads into that program, then --param values apply.\n"
           "\n"
           "Rendering:\n"
           "  -r, --rate HZ            sample rate (default 44100)\n"
           "  -b, --block FRAMES       frames per audio block (default 512)\n"
           "      --tail SECONDS       audio after the last event (default: until the sound\n"
           "                           has stayed below -100 dBFS for 0.1 s, at most 30 s)\n"
           "      --pedal              play the sustain pedal (controller 64): note-offs wait\n"
           "                           until the pedal comes up\n"
           "  -f, --format FORMAT      " +
           outputFormatNames() +
           "\n"
           "                           (default: flac24 for a .flac name, wav24 otherwise)\n"
           "\n"
           "Output:\n"
           "  -q, --quiet              no progress bar and no summary\n"
           "      --stats              also print where the time went\n"
           "  -h, --help               this text\n";
}

}  // namespace render
