/*
 * Compares interleaved renderings bit for bit, and renders one block into buffers prefilled with
 * -7, so samples the plug-in never writes stand out.
 */
#include "tests/clap/ClapFixture.h"

#include <cstring>

namespace claptest {

int firstDifference(const Stereo& a, const Stereo& b) {
    // Renderings of different lengths differ at frame 0.
    if (a.samples.size() != b.samples.size()) return 0;
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        // Comparing bytes tells -0 from 0 and matches equal NaNs; sample index 5 is frame 2, right
        // channel.
        if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) != 0) return static_cast<int>(i / 2);
    }
    return -1;
}

Stereo ClapFixture::render(uint32_t frames, const claphost::InputEvents* in, claphost::OutputEvents* out,
                           clap_process_status* status) {
    std::vector<float> left(frames, -7.0f), right(frames, -7.0f);
    const clap_process_status result = instance->process(in, out, left.data(), right.data(), frames);
    if (status) *status = result;
    Stereo stereo;
    stereo.append(left, right);
    return stereo;
}

}  // namespace claptest
