// The player's command line: which instrument, which sound, how it meets
// the JACK graph and whether it opens a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/render/SoundSetup.h"

namespace player {

struct PlayerOptions {
    std::optional<std::string> pluginPath;
    render::SoundOptions sound;
    bool sustainPedal = true;             // hold note-offs while controller 64 is down
    bool gui = true;                      // the panel window; off for a sound module
    bool connect = true;                  // outputs to the playback ports, MIDI from the hardware ports
    std::vector<std::string> midiInputs;  // JACK ports to take MIDI from
    std::optional<std::string> serverName;
    std::string clientName = "orrelune-player";
    bool help = false;
};

// Parses the arguments after the program's name; nothing, with `error` set,
// for an unknown option or a missing or bad value.
std::optional<PlayerOptions> parsePlayerOptions(const std::vector<std::string>& arguments, std::string& error);

std::string playerUsageText();

}  // namespace player
