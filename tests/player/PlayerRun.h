// Shared set-up of the tests that run the player program against a private
// JACK server: the server, a fresh configuration folder, and the player
// started headless with its output read for its startup report.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace playertest {

// Skips when jackd is missing, unless the environment asks for the JACK
// tests (CI does), where a missing server is a failure instead.
#define ORRELUNE_REQUIRE_JACK_SERVER(server)                                                                 \
    do {                                                                                                     \
        if (!TestJackServer::available()) {                                                                  \
            if (std::getenv("ORRELUNE_REQUIRE_JACK")) FAIL() << "jackd is not installed (Debian: jackd2)";   \
            GTEST_SKIP() << "jackd is not installed (Debian: jackd2); the player's live tests need it";      \
        }                                                                                                    \
        ASSERT_TRUE((server).running()) << "the test's JACK server " << (server).name() << " did not start"; \
    } while (false)

// A configuration folder of the test's own, removed afterwards.
class ConfigFolder {
public:
    ConfigFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orrelune-player-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ConfigFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string stateFile() const { return path_ + "/orrelune/player.fxb"; }
    std::string environment() const { return "XDG_CONFIG_HOME=" + path_; }

private:
    std::string path_;
};

// Headless unless `gui`; the window, when there is one, goes to $DISPLAY.
inline std::unique_ptr<ChildProcess> startPlayer(const TestJackServer& server, const ConfigFolder& config,
                                                 std::vector<std::string> extraArguments, bool gui = false) {
    std::vector<std::string> arguments = {ORRELUNE_PLAYER_PATH, "--no-connect", "--server",
                                          server.name(),        "--plugin",     ORRELUNE_PLUGIN_PATH};
    if (!gui) arguments.push_back("--no-gui");
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    return std::make_unique<ChildProcess>(arguments, std::vector<std::string>{config.environment()});
}

}  // namespace playertest
