/*
 * Turns the player's arguments into PlayerOptions in one left-to-right pass. An argument starting
 * with "--" is split at its first '=' into an option and an inline value. Options listed by
 * takesValue then get that value or the next argument through applyValue; anything else must be a
 * flag applyFlag knows. The first error ends parsing with a message and no options, so later
 * arguments are never looked at.
 */
#include "tools/player/PlayerOptions.h"

namespace player {

namespace {

// The options that need a value. applyValue has a branch for each, and a name listed here without
// one would use up its value and change nothing.
bool takesValue(const std::string& option) {
    for (const char* name : {"--plugin", "-p", "--program", "--param", "--preset", "--midi-in", "--server", "--name"}) {
        if (option == name) return true;
    }
    return false;
}

bool applyValue(const std::string& option, const std::string& value, PlayerOptions& options, std::string& error) {
    if (option == "--plugin" || option == "-p") {
        options.pluginPath = value;
    } else if (option == "--program") {
        options.sound.program = value;
    } else if (option == "--param") {
        // Each --param is parsed as it comes, so a bad one fails with the parser's message;
        // repeats pile up in order.
        std::optional<render::ParameterSetting> setting = render::parseParameterSetting(value, error);
        if (!setting) return false;
        options.sound.parameters.push_back(*setting);
    } else if (option == "--preset") {
        options.sound.presetPath = value;
    } else if (option == "--midi-in") {
        options.midiInputs.push_back(value);
    } else if (option == "--server") {
        options.serverName = value;
    } else if (option == "--name") {
        // Reached with an empty value by "--name=" or by an empty next argument.
        if (value.empty()) {
            error = "--name needs a client name";
            return false;
        }
        options.clientName = value;
    }
    return true;
}

// False for any argument that is not a known flag, leaving the caller to word the error.
bool applyFlag(const std::string& option, PlayerOptions& options) {
    if (option == "--no-pedal") {
        options.sustainPedal = false;
    } else if (option == "--no-gui") {
        options.gui = false;
    } else if (option == "--no-connect") {
        options.connect = false;
    } else if (option == "--help" || option == "-h") {
        options.help = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<PlayerOptions> parsePlayerOptions(const std::vector<std::string>& arguments, std::string& error) {
    PlayerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> inlineValue;
        const std::size_t equals = option.find('=');
        // Only long options carry an inline value, split at the first '=': "--param=gain=0.5"
        // gives "--param" and "gain=0.5", while "-p=x" stays whole and is then an unknown option.
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.resize(equals);
        }
        if (takesValue(option)) {
            // Only a separate value can be missing; an inline one may be empty, as in "--preset=",
            // and reaches applyValue as it is.
            if (!inlineValue && i + 1 == arguments.size()) {
                error = option + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like: "--name --no-gui" names the
            // client "--no-gui".
            const std::string value = inlineValue ? *inlineValue : arguments[++i];
            if (!applyValue(option, value, options, error)) return std::nullopt;
        } else if (inlineValue) {
            // A known flag given a value, as in "--no-gui=1", is refused; applyFlag has already
            // set it by then, but the options are dropped along with the error.
            error = takesValue(option) || applyFlag(option, options) ? option + " takes no value"
                                                                     : "unknown option " + option;
            return std::nullopt;
        } else if (!applyFlag(option, options)) {
            // A word without a leading dash gets its own message, since the player takes no
            // positional arguments.
            error = option.rfind('-', 0) == 0 ? "unknown option " + option
                                              : "unexpected argument " + option + ": the player reads no files";
            return std::nullopt;
        }
    }
    return options;
}

// Nothing ties this text to the parser: its option names and defaults must be kept in step with
// takesValue, applyValue, applyFlag and PlayerOptions by hand.
std::string playerUsageText() {
    return "usage: orrelune-player [options]\n"
           "\n"
           "Plays the instrument live through JACK: MIDI in, stereo out.\n"
           "\n"
           "Sound:\n"
           "  -p, --plugin PATH        instrument library (default: the one built with the player)\n"
           "      --program N|NAME     program by number (from 0) or by name\n"
           "      --param NAME=VALUE   parameter by the name the plug-in reports, value 0 to 1;\n"
           "                           may be repeated\n"
           "      --preset FILE        load a program (.fxp) or bank (.fxb) preset file\n"
           "  The saved state loads first, then the preset, --program and --param on top.\n"
           "      --no-pedal           pass controller 64 to the instrument untouched instead of\n"
           "                           holding note-offs while the sustain pedal is down\n"
           "\n"
           "JACK:\n"
           "      --midi-in PORT       take MIDI from this JACK port; may be repeated\n"
           "                           (default: every hardware MIDI port)\n"
           "      --no-connect         connect nothing: no playback ports, no MIDI ports\n"
           "      --server NAME        the JACK server to use (default: the default server)\n"
           "      --name NAME          the JACK client name (default: orrelune-player)\n"
           "\n"
           "Window:\n"
           "      --no-gui             no window: a sound module or a render box\n"
           "  The window shows the instrument's panel and a strip with the program\n"
           "  (< and > step through them) and a light for arriving MIDI. While it has\n"
           "  the focus the computer keyboard plays: A S D F G H J K L ; ' are white keys\n"
           "  from C, W E T Y U O P the black keys, Z and X shift the octave, C and V the\n"
           "  velocity, and the space bar is the sustain pedal.\n"
           "\n"
           "  -h, --help               this text\n"
           "\n"
           "The bank, the current program and the live values are kept in\n"
           "$XDG_CONFIG_HOME/orrelune/player.fxb (~/.config/orrelune/ without it).\n";
}

}  // namespace player
