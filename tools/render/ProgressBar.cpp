/*
 * Draws a one-line text progress bar on a stream while rendering and redraws it in place with a
 * carriage return. blockDone receives the frames rendered so far and the piece's length, and draws
 * at most once per 100 ms. Up to the end of the piece it shows a filled bar, a percentage and
 * elapsed time; past the end, only the tail's length. finish blanks the line so later output
 * starts clean.
 */
#include "tools/render/ProgressBar.h"

#include <cstdio>
#include <string>

namespace render {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

// Rounded to tenths of a second: 75.26 s gives 753 tenths, printed as "1:15.3". Minutes are not
// wrapped into hours.
std::string formatDuration(double seconds) {
    const auto tenths = static_cast<long long>(seconds * 10.0 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return text;
}

ProgressBar::ProgressBar(std::ostream& stream, bool visible, uint32_t sampleRate,
                         const volatile std::sig_atomic_t* stopFlag)
    : stream_(stream),
      visible_(visible),
      sampleRate_(sampleRate),
      stopFlag_(stopFlag) {}

void ProgressBar::blockDone(int64_t framesDone, int64_t pieceFrames) {
    if (!visible_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw always happens; after that, calls less than 100 ms apart are skipped.
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    draw(framesDone, pieceFrames);
}

void ProgressBar::draw(int64_t framesDone, int64_t pieceFrames) {
    const double done = static_cast<double>(framesDone) / sampleRate_;
    const double piece = static_cast<double>(pieceFrames) / sampleRate_;
    std::string line = "\rrendering [";
    if (framesDone < pieceFrames) {
        // Integer arithmetic in 64 bits: 45000 of 90000 frames gives 30 × 45000 / 90000 = 15
        // filled marks.
        const auto filled = static_cast<int>(kBarWidth * framesDone / pieceFrames);
        line += std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
        line += "] " + std::to_string(100 * framesDone / pieceFrames) + "%  " + formatDuration(done) + " of " +
                formatDuration(piece) + "   ";
    } else {
        // Trailing spaces overwrite the end of the longer line drawn before the tail began.
        line += std::string(kBarWidth, '#') + "] tail " + formatDuration(done - piece) + "          ";
    }
    stream_ << line << std::flush;
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!visible_ || !drawn_) return;
    // Eighty spaces blank the line; drawn_ is then reset, so a second finish writes nothing.
    stream_ << '\r' << std::string(80, ' ') << '\r' << std::flush;
    drawn_ = false;
}

}  // namespace render
