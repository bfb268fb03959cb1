// The player's state file against the real instrument: what one run saves
// the next restores, and a file that cannot be used is moved aside with a
// message, leaving the instrument as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/host/Host.h"
#include "tools/host/Plugin.h"
#include "tools/host/PluginLibrary.h"
#include "tools/player/PlayerState.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, removed afterwards, and the plug-in library loaded once
// for all plug-ins that test opens.
class PlayerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orrelune-state-XXXXXX").string();
        // An assertion failing in `SetUp` skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::string error;
        library_ = vsthost::PluginLibrary::open(ORRELUNE_PLUGIN_PATH, error);
        ASSERT_TRUE(library_) << error;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Returns null when the plug-in cannot be created; otherwise the plug-in has already been sent
    // `effOpen`.
    std::unique_ptr<vsthost::Plugin> openPlugin() {
        std::string error;
        auto plugin = vsthost::Plugin::create(*library_, host_, error);
        if (plugin) plugin->dispatch(effOpen);
        return plugin;
    }

    // Reads the whole file as bytes; a file that cannot be opened reads as empty.
    std::vector<uint8_t> savedBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Searches the whole folder tree for any file whose name contains ".damaged-", the marker the
    // tests look for on files that were set aside.
    std::vector<fs::path> setAsideFiles() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
        }
        return found;
    }

    std::string folder_;
    vsthost::Host host_;
    std::unique_ptr<vsthost::PluginLibrary> library_;
};

// The saved file sits under folders that do not exist yet. Edits go to program 2 and to the
// current program 6, so a restore must bring back more than the current program.
TEST_F(PlayerStateTest, WhatOneRunSavesTheNextRestores) {
    const std::string path = folder_ + "/new/folders/orrelune/player.fxb";
    float edited = 0.0f;
    {
        auto plugin = openPlugin();
        plugin->dispatch(effSetProgram, 0, 2);
        plugin->setParameter(5, 0.125f);
        plugin->dispatch(effSetProgram, 0, 6);
        plugin->setParameter(3, 0.75f);  // a live value of the current program
        // The expected value is read back from the plug-in rather than taken from the value set.
        edited = plugin->getParameter(3);
        player::PlayerState state(path);
        std::string error;
        ASSERT_TRUE(state.saveIfChanged(*plugin, error)) << error;
    }
    // A new plug-in opened after the first is gone, so only the file can carry the edits over.
    auto plugin = openPlugin();
    player::PlayerState state(path);
    std::string message;
    ASSERT_EQ(state.restore(*plugin, message), player::PlayerState::Restored::Loaded) << message;
    EXPECT_EQ(plugin->dispatch(effGetProgram), 6);
    EXPECT_EQ(plugin->getParameter(3), edited);
    // Switching to program 2 checks that edits to a program other than the current one were saved
    // too.
    plugin->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(plugin->getParameter(5), 0.125f);
    EXPECT_TRUE(setAsideFiles().empty());
}

TEST_F(PlayerStateTest, AMissingFileIsNoError) {
    auto plugin = openPlugin();
    player::PlayerState state(folder_ + "/orrelune/player.fxb");
    std::string message;
    EXPECT_EQ(state.restore(*plugin, message), player::PlayerState::Restored::NoFile);
    EXPECT_TRUE(message.empty());
}

// A good file is saved first and then spoiled four ways. Each restore must move the file aside
// whole and leave a plug-in already on program 4 unchanged.
TEST_F(PlayerStateTest, AFileThatCannotBeUsedIsSetAsideAndTheSoundKept) {
    const std::string path = folder_ + "/player.fxb";
    std::vector<uint8_t> good;
    {
        auto plugin = openPlugin();
        std::string error;
        player::PlayerState state(path);
        ASSERT_TRUE(state.saveIfChanged(*plugin, error)) << error;
        good = savedBytes(path);
    }
    std::vector<uint8_t> otherPlugin = good;
    otherPlugin[16] ^= 0x5A;  // the plug-in ID, after the header's magic, size, kind and version
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged = {
        {"empty", {}},
        {"not a preset", {'h', 'e', 'l', 'l', 'o'}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"another plug-in's bank", otherPlugin},
    };
    // Each case writes its bytes over the same path and restores into a fresh plug-in.
    for (const auto& [name, bytes] : damaged) {
        write(path, bytes);
        auto plugin = openPlugin();
        plugin->dispatch(effSetProgram, 0, 4);
        const float before = plugin->getParameter(1);
        player::PlayerState state(path);
        std::string message;
        EXPECT_EQ(state.restore(*plugin, message), player::PlayerState::Restored::SetAside) << name;
        EXPECT_NE(message.find(path), std::string::npos) << name << ": " << message;
        // The bad file must no longer be at its path, and exactly one copy must exist elsewhere,
        // holding the written bytes unchanged, with both paths named in the message.
        EXPECT_FALSE(fs::exists(path)) << name;
        const std::vector<fs::path> aside = setAsideFiles();
        ASSERT_EQ(aside.size(), 1u) << name;
        EXPECT_EQ(savedBytes(aside.front().string()), bytes) << name;
        EXPECT_NE(message.find(aside.front().string()), std::string::npos) << name << ": " << message;
        EXPECT_EQ(plugin->dispatch(effGetProgram), 4) << name;
        EXPECT_EQ(plugin->getParameter(1), before) << name;
        // The copy is deleted so the next case again expects exactly one.
        fs::remove(aside.front());
    }
}

TEST(PlayerStatePath, FollowsTheConfigurationFolderConvention) {
    // The two variables are copied first so they can be put back as found, including unset, at the
    // end.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "";
    const std::string home = savedHome ? savedHome : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    ::setenv("HOME", "/home/pianist", 1);
    EXPECT_EQ(player::PlayerState::defaultPath(), "/tmp/cfg/orrelune/player.fxb");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored, as the convention says
    EXPECT_EQ(player::PlayerState::defaultPath(), "/home/pianist/.config/orrelune/player.fxb");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With neither variable set there is no default path.
    EXPECT_EQ(player::PlayerState::defaultPath(), std::nullopt);
    savedConfig ? ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
