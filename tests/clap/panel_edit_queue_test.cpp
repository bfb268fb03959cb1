// The panel's edits on their way to the host: each run of values of one
// parameter sits between a gesture begin and a gesture end, the end coming
// once the run has been quiet for a few timer ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "formats/clap/PanelEditQueue.h"

namespace {

using formats::clap::PanelEditQueue;
using Kind = PanelEditQueue::Kind;

std::vector<PanelEditQueue::Edit> drain(PanelEditQueue& queue) {
    std::vector<PanelEditQueue::Edit> edits;
    queue.drain([&](const PanelEditQueue::Edit& edit) { edits.push_back(edit); });
    return edits;
}

TEST(PanelEditQueue, ADragIsOneGestureThatEndsWhenQuiet) {
    PanelEditQueue queue;
    queue.edited(10, 0.5);
    queue.tick();
    queue.edited(10, 0.55);
    queue.tick();
    queue.edited(3, 1.0);
    // The first drag has now been quiet for as many ticks as it takes, the second for one fewer.
    for (int tick = 1; tick < PanelEditQueue::kQuietTicksToEnd; ++tick) queue.tick();
    auto edits = drain(queue);
    ASSERT_EQ(edits.size(), 6u);
    const Kind kinds[] = {Kind::GestureBegin, Kind::Value, Kind::Value,
                          Kind::GestureBegin, Kind::Value, Kind::GestureEnd};
    const uint32_t parameters[] = {10, 10, 10, 3, 3, 10};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].kind, kinds[i]) << i;
        EXPECT_EQ(edits[i].parameter, parameters[i]) << i;
    }
    EXPECT_EQ(edits[1].value, 0.5);
    EXPECT_EQ(edits[2].value, 0.55);
    queue.tick();
    edits = drain(queue);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].kind, Kind::GestureEnd);
    EXPECT_EQ(edits[0].parameter, 3u);
    // Closing the panel ends what is open at once.
    queue.edited(10, 0.6);
    queue.endAll();
    edits = drain(queue);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[2].kind, Kind::GestureEnd);
    EXPECT_TRUE(queue.empty());
    queue.edited(12, 1.0);  // no such parameter
    EXPECT_TRUE(queue.empty());
}

// A host that takes nothing for a long time loses edits, but never sees an
// end without its begin, and the queue works again once drained.
TEST(PanelEditQueue, OverflowDropsEditsButKeepsGesturesPaired) {
    PanelEditQueue queue;
    for (uint32_t i = 0; i < PanelEditQueue::kCapacity + 50; ++i) queue.edited(i % 12, 0.5);
    EXPECT_GT(queue.dropped(), 0u);
    for (int tick = 0; tick < PanelEditQueue::kQuietTicksToEnd; ++tick) queue.tick();
    auto edits = drain(queue);
    EXPECT_EQ(edits.size(), PanelEditQueue::kCapacity);
    for (int tick = 0; tick < PanelEditQueue::kQuietTicksToEnd; ++tick) queue.tick();
    const auto ends = drain(queue);
    edits.insert(edits.end(), ends.begin(), ends.end());
    std::vector<int> open(12, 0);
    for (const auto& edit : edits) {
        if (edit.kind == Kind::GestureBegin) ++open[edit.parameter];
        if (edit.kind == Kind::GestureEnd) {
            --open[edit.parameter];
            ASSERT_GE(open[edit.parameter], 0);
        }
    }
    for (int count : open) EXPECT_EQ(count, 0);
}

// The panel's thread writes while the audio thread reads: every value the
// reader sees comes whole and in the order written, and every value written
// is either seen or counted as dropped.
TEST(PanelEditQueue, ConcurrentWriterAndReaderKeepOrder) {
    constexpr int kValues = 20000;
    PanelEditQueue queue;
    std::atomic<bool> written{false};
    int seen = 0;
    double last = -1.0;
    bool ordered = true;
    std::thread reader([&] {
        for (;;) {
            const bool finished = written.load();
            queue.drain([&](const PanelEditQueue::Edit& edit) {
                if (edit.kind != Kind::Value) return;
                ordered = ordered && edit.value > last;
                last = edit.value;
                ++seen;
            });
            if (finished) return;
        }
    });
    for (int i = 0; i < kValues; ++i) queue.edited(5, i);
    written = true;
    reader.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen + static_cast<int>(queue.dropped()), kValues);
}

}  // namespace
