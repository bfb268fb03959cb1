// The built Orrelune.clap loaded as a host loads it, and the VST 2.4 library
// beside it as the reference for its sound.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/clap-host/ClapInstance.h"

namespace claptest {

constexpr const char* kPluginId = "com.quorvel.orrelune";
constexpr clap_id kProgramParameter = 12;

inline std::unique_ptr<claphost::ClapLibrary> openLibrary() {
    std::string error;
    auto library = claphost::ClapLibrary::open(ORRELUNE_CLAP_PATH, error);
    EXPECT_TRUE(library) << error;
    return library;
}

inline std::unique_ptr<claphost::ClapInstance> createInstance(const claphost::ClapLibrary& library,
                                                              claphost::ClapHost& host) {
    std::string error;
    auto instance = claphost::ClapInstance::create(library, host, kPluginId, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// Left and right interleaved, as the comparisons read them.
struct Stereo {
    std::vector<float> samples;
    void append(const std::vector<float>& left, const std::vector<float>& right) {
        for (std::size_t i = 0; i < left.size(); ++i) {
            samples.push_back(left[i]);
            samples.push_back(right[i]);
        }
    }
};

// The first frame where two renderings differ bit for bit, or -1.
int firstDifference(const Stereo& a, const Stereo& b);

class ClapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        library = openLibrary();
        ASSERT_TRUE(library);
        instance = createInstance(*library, host);
        ASSERT_TRUE(instance);
    }

    // One block, no events in or out unless given.
    Stereo render(uint32_t frames, const claphost::InputEvents* in = nullptr, claphost::OutputEvents* out = nullptr,
                  clap_process_status* status = nullptr);

    claphost::ClapHost host;
    std::unique_ptr<claphost::ClapLibrary> library;
    std::unique_ptr<claphost::ClapInstance> instance;
};

}  // namespace claptest
