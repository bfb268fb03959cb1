// The user's edits on the panel, on their way to the host. The panel reports
// each new value of a control as it moves (a knob drag is a run of values);
// the host wants a gesture around such a run so it can record it as one
// automation pass. The main thread writes here as edits happen and on each
// timer tick; the audio thread (or flush, when not processing) takes the
// events out. One writer, one reader, no locks and no allocation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace formats::clap {

class PanelEditQueue {
public:
    enum class Kind : uint8_t { GestureBegin, Value, GestureEnd };
    struct Edit {
        Kind kind = Kind::Value;
        uint32_t parameter = 0;
        double value = 0.0;
    };

    static constexpr uint32_t kParameterCount = 12;
    // Timer ticks without a new value after which a drag counts as finished:
    // a hand that pauses for a moment mid-drag stays in the same gesture.
    static constexpr int kQuietTicksToEnd = 8;
    // A few seconds of fast dragging between two host calls fit.
    static constexpr uint32_t kCapacity = 1024;

    // Main thread. The first value of a parameter opens its gesture.
    void edited(uint32_t parameter, double value);
    // Main thread, on every timer tick: ends gestures gone quiet.
    void tick();
    // Main thread: ends every open gesture at once (the panel is closing).
    void endAll();

    // Reader side: hands each queued edit to `emit` in order.
    template <typename Emit>
    void drain(Emit&& emit) {
        uint32_t tail = tail_.load(std::memory_order_relaxed);
        const uint32_t head = head_.load(std::memory_order_acquire);
        while (tail != head) {
            emit(entries_[tail % kCapacity]);
            ++tail;
        }
        tail_.store(tail, std::memory_order_release);
    }
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
    // Edits lost because the host took none for too long.
    uint32_t dropped() const { return dropped_; }

private:
    bool push(const Edit& edit);

    std::array<Edit, kCapacity> entries_{};
    std::atomic<uint32_t> head_{0};  // written by the main thread
    std::atomic<uint32_t> tail_{0};  // written by the reader
    // Main thread only.
    std::array<bool, kParameterCount> inGesture_{};
    std::array<int, kParameterCount> quietTicks_{};
    uint32_t dropped_ = 0;
};

}  // namespace formats::clap
