// The player's memory between runs: the whole bank with its current program
// and the live values, as a bank preset file in the user's configuration
// folder. Saving writes a new file and renames it over the old one, so a crash
// leaves either the old state or the new; a file that cannot be read is moved
// aside under a new name and reported, and the player starts without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/Plugin.h"

namespace player {

class PlayerState {
public:
    // The state file in $XDG_CONFIG_HOME/orrelune/, or ~/.config/orrelune/
    // when that is not set (or not an absolute path); nothing when neither
    // can be found.
    static std::optional<std::string> defaultPath();

    explicit PlayerState(std::string path)
        : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    enum class Restored { Loaded, NoFile, SetAside };
    // Loads the saved state into the plug-in. A damaged file, or one the
    // plug-in refuses, is renamed and `message` says what happened and where
    // it went.
    Restored restore(vsthost::Plugin& plugin, std::string& message);

    // Writes the plug-in's state if it differs from what was last read or
    // written; false with `error` set when it cannot be written.
    bool saveIfChanged(vsthost::Plugin& plugin, std::string& error);

private:
    void setAside(const std::string& reason, std::string& message);

    std::string path_;
    std::vector<uint8_t> lastSaved_;
};

}  // namespace player
