/*
 * Keeps the plug-in's bank in a preset file between runs. restore reads the file, checks its size,
 * checks that it parses as a bank, and loads it. A file that fails for any reason but absence, or
 * that the plug-in refuses, is renamed aside. saveIfChanged captures the bank, compares its bytes
 * with lastSaved_, which a successful restore or save fills, and writes only when they differ,
 * creating the folders first.
 */
#include "tools/player/PlayerState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "tools/render/FileBytes.h"
#include "tools/render/PresetFile.h"
#include "tools/render/PresetTransfer.h"

namespace player {

namespace {

constexpr const char* kFolderName = "orrelune";
constexpr const char* kFileName = "player.fxb";
// A state file is a few hundred bytes; anything far larger is not ours.
constexpr std::streamoff kLargestStateFile = 1 << 20;

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Creates each missing folder of an absolute path.
bool makeFolders(const std::string& folder, std::string& error) {
    // Starts past the leading slash. For /home/u/.config/x it makes /home, /home/u and
    // /home/u/.config, then the whole path once find returns npos; existing folders are accepted.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = systemError("cannot create " + part);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path without a slash is taken to be in the current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, bool& missing, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // Only a file that does not exist counts as missing, so restore starts quietly; any other
    // failure to open sets the file aside.
    missing = !in && errno == ENOENT;
    if (!in) {
        error = systemError("cannot read " + path);
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the size cannot be found; the 1 MiB limit keeps a stray large file from
    // being read whole into memory.
    if (size < 0 || size > kLargestStateFile) {
        error = "not a state file of the player (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        error = systemError("cannot read " + path);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> stateBytes(vsthost::Plugin& plugin, std::string& error) {
    // Always a whole bank, the kind restore accepts, so the bytes compared in saveIfChanged are
    // the bytes it writes.
    std::optional<render::PresetFile> bank = render::capturePreset(plugin, render::PresetKind::Bank, error);
    if (!bank) return std::nullopt;
    return render::serializePresetFile(*bank);
}

}  // namespace

std::optional<std::string> PlayerState::defaultPath() {
    std::string folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && config[0] == '/') {
        folder = config;
    } else if (home && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    return folder + "/" + kFolderName + "/" + kFileName;
}

PlayerState::Restored PlayerState::restore(vsthost::Plugin& plugin, std::string& message) {
    bool missing = false;
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = readFile(path_, missing, error);
    if (!bytes) {
        if (missing) return Restored::NoFile;
        setAside(error, message);
        return Restored::SetAside;
    }
    std::optional<render::PresetFile> preset = render::parsePresetFile(bytes->data(), bytes->size(), error);
    if (preset && preset->kind != render::PresetKind::Bank) {
        preset.reset();
        error = "holds one program, not the player's bank";
    }
    if (!preset || !render::loadPreset(plugin, *preset, error)) {
        setAside(error, message);
        return Restored::SetAside;
    }
    // The loaded bytes become the baseline, so a save right after restore writes only if the
    // plug-in's capture differs from the file.
    lastSaved_ = std::move(*bytes);
    return Restored::Loaded;
}

void PlayerState::setAside(const std::string& reason, std::string& message) {
    // Seconds since the epoch make the aside name differ from run to run; two files set aside in
    // the same second share one name.
    const std::string aside = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    message = "the saved state " + path_ + " was not used (" + reason + ")";
    // The file is moved, not deleted. If the move fails it stays in place, and the next restore
    // meets it again.
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        message += "; it was moved to " + aside;
    } else {
        message += "; " + systemError("it could not be moved aside");
    }
}

bool PlayerState::saveIfChanged(vsthost::Plugin& plugin, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = stateBytes(plugin, error);
    if (!bytes) return false;
    if (*bytes == lastSaved_) return true;
    if (!makeFolders(folderOf(path_), error) || !render::writeFileReplacing(path_, *bytes, error)) return false;
    // lastSaved_ changes only after a successful write, so a failed save is tried again on the
    // next call.
    lastSaved_ = std::move(*bytes);
    return true;
}

}  // namespace player
