/*
 * Wraps a file descriptor and gathers contiguous writes into pending_, which starts at file offset
 * pendingStart_. pwrite writes the gathered bytes when they reach kFlushSize, when a write lands
 * somewhere else, and before any read or close. The file position is kept in position_ alone,
 * because pwrite and pread leave the descriptor's offset alone, so seek only moves position_.
 * failure_ keeps the text of the first error.
 */
#include "tools/render/BufferedFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace render {

BufferedFile::BufferedFile(int fd)
    : fd_(fd) {
    pending_.reserve(kFlushSize);
}

BufferedFile::~BufferedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void BufferedFile::fail() {
    if (failure_.empty()) failure_ = std::strerror(errno);
}

int64_t BufferedFile::length() const {
    // Bytes still pending count. For example, with 1000 bytes written and 200 pending from offset
    // 900, the length is 1100.
    return std::max(writtenLength_, pendingStart_ + static_cast<int64_t>(pending_.size()));
}

bool BufferedFile::flush() {
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t put = ::pwrite(fd_, pending_.data() + done, pending_.size() - done,
                                     static_cast<off_t>(pendingStart_ + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write of zero bytes would loop forever; it is reported as a full disk so that
            // failure_ gets a reason.
            if (put == 0) errno = ENOSPC;
            fail();
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    writtenLength_ = std::max(writtenLength_, pendingStart_ + static_cast<int64_t>(pending_.size()));
    systemSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pending_.clear();
    // The next write continues from where the caller now stands.
    pendingStart_ = position_;
    return true;
}

int64_t BufferedFile::write(const void* data, int64_t count) {
    if (count <= 0) return 0;
    // Only writes that continue the pending bytes can join them.
    if (!pending_.empty() && position_ != pendingStart_ + static_cast<int64_t>(pending_.size()) && !flush()) return 0;
    if (pending_.empty()) pendingStart_ = position_;
    const auto* bytes = static_cast<const uint8_t*>(data);
    pending_.insert(pending_.end(), bytes, bytes + count);
    position_ += count;
    // After a failed flush the call returns 0, even though its bytes were already taken into
    // pending_.
    if (pending_.size() >= kFlushSize && !flush()) return 0;
    return count;
}

int64_t BufferedFile::read(void* data, int64_t count) {
    // The flush comes first so that a read sees bytes written earlier that are still pending.
    if (!flush()) return 0;
    int64_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, static_cast<uint8_t*>(data) + done, static_cast<std::size_t>(count - done),
                                    static_cast<off_t>(position_ + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail();
        if (got <= 0) break;
        done += got;
    }
    position_ += done;
    return done;
}

int64_t BufferedFile::seek(int64_t offset, int whence) {
    int64_t target = offset;
    if (whence == SEEK_CUR) target = position_ + offset;
    if (whence == SEEK_END) target = length() + offset;
    // A position past the end is allowed, and only a negative one is refused. Any whence other
    // than SEEK_CUR or SEEK_END is taken as an absolute offset.
    if (target < 0) return -1;
    position_ = target;
    return position_;
}

bool BufferedFile::close() {
    bool ok = flush();
    // The descriptor is closed even when the flush failed, and fd_ is set to -1 so the destructor
    // does not close it again.
    if (::close(fd_) != 0 && ok) {
        fail();
        ok = false;
    }
    fd_ = -1;
    return ok;
}

}  // namespace render
