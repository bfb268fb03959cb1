/*
 * Rendering and writing run on two threads joined by one mutex and condition variable. write
 * copies each block into filling_, and hand moves a full run into waiting_. The thread in
 * writeRuns takes runs in order and writes them to the target outside the lock, then keeps each
 * emptied vector in spare_ to be filled again. The first failed write is kept in failure_ and
 * failed_, and later runs are then skipped. finish() must be called to write the last partial run;
 * the destructor drops whatever still waits.
 */
#include "tools/render/BackgroundWriter.h"

#include <chrono>

namespace render {

BackgroundWriter::BackgroundWriter(AudioSink& target, int channels)
    : target_(target),
      channels_(static_cast<std::size_t>(channels)),
      thread_([this] { writeRuns(); }) {
    filling_.reserve(kRunFrames * channels_);
}

BackgroundWriter::~BackgroundWriter() { stop(true); }

void BackgroundWriter::stop(bool dropWaiting) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        if (dropWaiting) waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    filling_.insert(filling_.end(), interleaved, interleaved + static_cast<std::size_t>(frames) * channels_);
    // A run is handed over once it reaches kRunFrames; one large block can carry it past that
    // size.
    if (filling_.size() >= kRunFrames * channels_) hand();
    if (!failed_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    error = failure_;
    return false;
}

void BackgroundWriter::hand() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A target slower than the plug-in holds the render back here, rather
    // than letting runs pile up without end.
    changed_.wait(lock, [this] { return waiting_.size() < kMostWaitingRuns || failed_.load(); });
    waiting_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = Run();
        filling_.reserve(kRunFrames * channels_);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
        // clear() keeps the recycled vector's capacity, so a steady render stops allocating once
        // runs start coming back.
        filling_.clear();
    }
    lock.unlock();
    changed_.notify_all();
}

bool BackgroundWriter::finish(std::string& error) {
    if (!filling_.empty()) hand();
    // Passing false lets the thread write every waiting run before it returns.
    stop(false);
    if (failed_.load()) error = failure_;
    return !failed_.load();
}

void BackgroundWriter::writeRuns() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        // The thread ends only when the queue is empty, so closing never cuts off runs that are
        // still waiting.
        if (waiting_.empty()) return;  // closing, and everything is written
        Run run = std::move(waiting_.front());
        waiting_.pop_front();
        // After a failure, runs are still taken and recycled but not written, so hand's wait keeps
        // moving.
        const bool skip = failed_.load();
        lock.unlock();
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool written = skip || target_.write(run.data(), static_cast<int64_t>(run.size() / channels_), error);
        // Updated without the lock; it is read only after the join in stop.
        busySeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lock.lock();
        if (!written && !failed_.load()) {
            failure_ = error;
            failed_.store(true, std::memory_order_release);
        }
        spare_.push_back(std::move(run));
        changed_.notify_all();
    }
}

}  // namespace render
