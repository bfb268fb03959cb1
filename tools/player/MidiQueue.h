// Short MIDI messages handed from one thread (the window's) to the audio
// thread without locks: a ring of fixed size with one writer and one reader.
// A full ring drops the message and says so to the writer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace player {

class MidiQueue {
public:
    struct Message {
        uint8_t status = 0, data1 = 0, data2 = 0;
    };
    static constexpr std::size_t kCapacity = 256;  // a power of two

    // Writer side.
    bool push(const Message& message) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
        slots_[tail & (kCapacity - 1)] = message;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Reader side: calls take(message) for each message waiting, in order.
    template <typename Take>
    void drain(Take&& take) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) take(slots_[head & (kCapacity - 1)]);
        head_.store(head, std::memory_order_release);
    }

private:
    std::array<Message, kCapacity> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace player
