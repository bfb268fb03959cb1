#include "formats/clap/PanelEditQueue.h"

namespace formats::clap {

bool PanelEditQueue::push(const Edit& edit) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kCapacity) {
        ++dropped_;
        return false;
    }
    entries_[head % kCapacity] = edit;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void PanelEditQueue::edited(uint32_t parameter, double value) {
    if (parameter >= kParameterCount) return;
    // A gesture is only opened when its begin reached the queue, so every end
    // the host sees has a begin before it.
    if (!inGesture_[parameter]) inGesture_[parameter] = push({Kind::GestureBegin, parameter, 0.0});
    push({Kind::Value, parameter, value});
    quietTicks_[parameter] = 0;
}

void PanelEditQueue::tick() {
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        if (inGesture_[i] && ++quietTicks_[i] >= kQuietTicksToEnd) {
            inGesture_[i] = !push({Kind::GestureEnd, i, 0.0});
        }
    }
}

void PanelEditQueue::endAll() {
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        if (inGesture_[i]) inGesture_[i] = !push({Kind::GestureEnd, i, 0.0});
    }
}

}  // namespace formats::clap
