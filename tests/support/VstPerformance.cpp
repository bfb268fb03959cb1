/*
 * Plays a fixed test piece through a VST 2.4 library loaded by the test host, one block at a time,
 * and compares two renderings exactly. renderWithVstLibrary walks the block lengths in order while
 * keeping a running start frame and a forward-only index into the parameter changes, so those
 * changes must be sorted by frame. MIDI messages are matched against every block afresh, so their
 * order does not matter.
 */
#include "tests/support/VstPerformance.h"

#include <bit>
#include <string>

#include "tools/host/Plugin.h"

namespace vstperformance {

Performance standardPerformance() {
    Performance piece;
    piece.midi = {
        {3, 0x90, 60, 100},  {250, 0x91, 64, 80}, {700, 0x90, 67, 127}, {1500, 0xE0, 0x00, 0x50}, {2100, 0x80, 60, 0},
        {2600, 0x90, 72, 1}, {3300, 0x90, 64, 0}, {4000, 0xB0, 123, 0}, {4010, 0x90, 48, 90},     {5999, 0x80, 48, 64},
    };
    // Volume, the body tone, the chorus and a decay (whose knob maps its
    // envelope the way a host's parameter write does) during the piece.
    piece.changes = {{0, 11, 0.6f}, {575, 10, 0.45f}, {1700, 5, 0.9f}, {2300, 8, 0.2f}, {3000, 11, 0.0f}};
    // The lengths add up to 6000 frames, so the message at frame 5999 falls in the final block of
    // 1194. The blocks start at 0, 64, 65, 575, 875, 1899, 1906, 2806 and 4806.
    piece.blocks = {64, 1, 0, 510, 300, 1024, 7, 0, 900, 2000, 1194};
    return piece;
}

std::vector<float> renderWithVstLibrary(const std::string& libraryPath, const Performance& piece, float sampleRate,
                                        int32_t blockSize, const std::vector<std::pair<int32_t, float>>& setup,
                                        std::string& error) {
    auto library = vsthost::PluginLibrary::open(libraryPath, error);
    if (!library) return {};
    vsthost::Host host;
    auto plugin = vsthost::Plugin::create(*library, host, error);
    if (!plugin) return {};
    plugin->setSampleRate(sampleRate);
    plugin->setBlockSize(blockSize);
    // The setup values are written before resume(), ahead of any processing.
    for (auto [index, value] : setup) plugin->setParameter(index, value);
    plugin->resume();
    std::vector<float> out;
    std::size_t nextChange = 0;
    int32_t start = 0;
    for (int32_t frames : piece.blocks) {
        // Skipping leaves start unchanged, so no message or change at that frame is lost; it goes
        // with the next block.
        if (frames == 0) continue;  // a host of this format has no empty blocks
        // A change applies before the first block whose start is at or after its frame. The change
        // at 1700 waits for the block at 1899, while the one at 575 lands exactly on a block
        // start.
        for (; nextChange < piece.changes.size() && piece.changes[nextChange].frame <= start; ++nextChange) {
            plugin->setParameter(piece.changes[nextChange].index, piece.changes[nextChange].value);
        }
        vsthost::EventList events;
        for (const MidiMessage& m : piece.midi) {
            // Offsets are relative to the block. A message at frame 6000 or later would never be
            // sent.
            if (m.frame >= start && m.frame < start + frames)
                events.addMidi(m.frame - start, m.status, m.data1, m.data2);
        }
        if (!events.empty()) plugin->sendEvents(events);
        std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
        float* outputs[] = {left.data(), right.data()};
        // No input buffers are passed to the instrument.
        plugin->processReplacing(nullptr, outputs, frames);
        for (int32_t i = 0; i < frames; ++i) {
            out.push_back(left[static_cast<std::size_t>(i)]);
            out.push_back(right[static_cast<std::size_t>(i)]);
        }
        start += frames;
    }
    plugin->suspend();
    return out;
}

std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // The lengths are counts of interleaved floats, not frames.
    if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Comparing bit patterns makes 0.0 and -0.0 differ and treats NaNs with equal bits as
        // equal.
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) {
            // i / 2 is the frame, and an even i is the left channel.
            return "sample " + std::to_string(i / 2) + (i % 2 ? " right: " : " left: ") + std::to_string(a[i]) +
                   " against " + std::to_string(b[i]);
        }
    }
    return {};
}

}  // namespace vstperformance
