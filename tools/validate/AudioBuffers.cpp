/*
 * Keeps per-channel output buffers laid out as a guard zone, then capacity frames, then a second
 * guard zone, along with two prefill images of the same layout that rebuild() draws for each
 * capacity. prepare() copies the chosen image into the channels, and the plug-in writes through
 * pointers(). inspect() or untouched() then compares the channels bit for bit with that same image
 * to tell written, unwritten and out-of-range samples apart. reserve() only grows the layout and
 * draws new random values, so a prepare() should come before the next call.
 */
#include "tools/validate/AudioBuffers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace validate {

namespace {

// A quiet NaN with a payload of its own: no arithmetic result has these bits.
constexpr uint32_t kGuardBits = 0x7FC0DEADu;

// Compares by bit pattern, because NaN never equals itself under == and distinct NaN payloads must
// be told apart.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Built through memcpy, so the exact bits of kGuardBits reach the float, which the later bitsOf
// comparisons rely on.
float guardValue() {
    float value;
    std::memcpy(&value, &kGuardBits, sizeof value);
    return value;
}

// Zero is excluded, and min() is the smallest positive normal float, so any smaller non-zero
// magnitude is subnormal.
bool isDenormal(float value) { return value != 0.0f && std::fabs(value) < std::numeric_limits<float>::min(); }

// Joins the non-zero counts with commas in call order; when every count is zero the text stays
// empty.
void appendProblem(std::string& text, uint64_t count, const char* what) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + what;
}

}  // namespace

// guardBreaches adds up to the number of breaching calls, since inspect() gives each call at most
// one.
AudioReport& AudioReport::operator+=(const AudioReport& other) {
    frames += other.frames;
    nonFinite += other.nonFinite;
    denormals += other.denormals;
    unwritten += other.unwritten;
    guardBreaches += other.guardBreaches;
    nonSilentFrames += other.nonSilentFrames;
    peak = std::fmax(peak, other.peak);
    return *this;
}

std::string AudioReport::problems() const {
    std::string text;
    appendProblem(text, nonFinite, "NaN or infinite samples");
    appendProblem(text, denormals, "denormal samples");
    appendProblem(text, unwritten, "samples left unwritten");
    appendProblem(text, guardBreaches, "calls writing outside the frames they were given");
    return text;
}

// capacity_ starts at 0 and is set by rebuild(), which turns a capacity below 1 into 1; the four
// vectors are sized to the channel count before rebuild() fills them.
AudioBuffers::AudioBuffers(int channels, int capacity, uint32_t seed)
    : capacity_(0),
      channels_(static_cast<std::size_t>(channels)),
      noise_(static_cast<std::size_t>(channels)),
      garbage_(static_cast<std::size_t>(channels)),
      pointers_(static_cast<std::size_t>(channels)),
      random_(seed) {
    rebuild(capacity < 1 ? 1 : capacity);
}

// Never shrinks. Growing reallocates every channel and redraws both prefills, but pointers_ keeps
// its size, so a float** taken from pointers() earlier still works and sees the new addresses.
void AudioBuffers::reserve(int frames) {
    if (frames > capacity_) rebuild(frames);
}

void AudioBuffers::rebuild(int capacity) {
    capacity_ = capacity;
    // For capacity 512 each vector holds 512 + 2 × 64 = 640 floats, with guards at indices 0–63
    // and 576–639.
    const std::size_t length = static_cast<std::size_t>(capacity) + 2 * kGuardFrames;
    std::uniform_real_distribution<float> magnitude(0.25f, 0.75f);
    std::bernoulli_distribution negative(0.5);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(),
                              -1.0e-40f,
                              3.0e38f,
                              -3.0e38f};
    std::uniform_int_distribution<std::size_t> special(0, std::size(specials) - 1);
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        std::vector<float>& noise = noise_[c];
        std::vector<float>& garbage = garbage_[c];
        noise.assign(length, guardValue());
        garbage.assign(length, guardValue());
        // Only the middle frames get random values; both images keep the guard bits in the zones
        // on either side.
        for (std::size_t i = kGuardFrames; i < length - kGuardFrames; ++i) {
            const float value = negative(random_) ? -magnitude(random_) : magnitude(random_);
            noise[i] = value;
            // Every third index gets a special value and the rest match the noise image, so
            // Garbage still holds ordinary values between the specials.
            garbage[i] = (i % 3 == 0) ? specials[special(random_)] : value;
        }
        // Channels start as the noise image, so a Garbage prefill only takes effect through
        // prepare().
        channels_[c] = noise;
        pointers_[c] = channels_[c].data() + kGuardFrames;
    }
}

// Copies the whole vector, guards included, so a breach left by an earlier call is wiped before
// the next one.
void AudioBuffers::prepare(Prefill prefill) {
    prefill_ = prefill;
    const auto& source = prefilled();
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        std::memcpy(channels_[c].data(), source[c].data(), channels_[c].size() * sizeof(float));
    }
}

AudioReport AudioBuffers::inspect(int frames) const {
    AudioReport report;
    // Clamped to 0..capacity_: with capacity 512, a request for 600 checks 512 frames and a
    // request for -5 checks none.
    const int written = frames < 0 ? 0 : (frames > capacity_ ? capacity_ : frames);
    report.frames = static_cast<uint64_t>(written);
    std::vector<bool> sounding(static_cast<std::size_t>(written), false);
    bool breached = false;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const std::vector<float>& samples = channels_[c];
        for (int g = 0; g < kGuardFrames; ++g) {
            const std::size_t after = static_cast<std::size_t>(kGuardFrames + capacity_ + g);
            // One flag covers all channels and guards, so a call reports at most one breach
            // however many samples it spoiled.
            breached = breached || bitsOf(samples[static_cast<std::size_t>(g)]) != kGuardBits ||
                       bitsOf(samples[after]) != kGuardBits;
        }
        // Frames past the call's count belong to the host as much as the guards do.
        for (int i = written; i < capacity_; ++i) {
            const std::size_t at = static_cast<std::size_t>(kGuardFrames + i);
            breached = breached || bitsOf(samples[at]) != bitsOf(prefilled()[c][at]);
        }
        for (int i = 0; i < written; ++i) {
            const std::size_t at = static_cast<std::size_t>(kGuardFrames + i);
            const float value = samples[at];
            // Compared with the prefill first, so a Garbage NaN that the plug-in left alone counts
            // as unwritten rather than non-finite.
            if (bitsOf(value) == bitsOf(prefilled()[c][at])) {
                ++report.unwritten;
            } else if (!std::isfinite(value)) {
                ++report.nonFinite;
            } else {
                if (isDenormal(value)) ++report.denormals;
                report.peak = std::fmax(report.peak, std::fabs(value));
            }
            // NaN and leftover noise also differ from zero, so either one makes the frame count as
            // sounding.
            if (value != 0.0f) sounding[static_cast<std::size_t>(i)] = true;
        }
    }
    for (bool frameSounds : sounding) report.nonSilentFrames += frameSounds ? 1 : 0;
    report.guardBreaches = breached ? 1 : 0;
    return report;
}

// Compares the raw bytes of whole vectors, guards included.
bool AudioBuffers::untouched() const {
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        if (std::memcmp(channels_[c].data(), prefilled()[c].data(), channels_[c].size() * sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

// The same address that pointers() hands out for this channel.
const float* AudioBuffers::channel(int index) const {
    return channels_[static_cast<std::size_t>(index)].data() + kGuardFrames;
}

}  // namespace validate
