// Writes audio through libsndfile into a temporary file beside the target,
// and renames it over the target only when everything has been written, so a
// failed or interrupted render never leaves a half-written file behind. A
// pipe, a character device or standard output ("-") gets a WAV stream
// instead, written straight through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/AudioSink.h"
#include "tools/render/OutputFormat.h"
#include "tools/render/OutputTarget.h"

struct sf_private_tag;
struct SF_INFO;

namespace render {

class AudioFileWriter : public AudioSink {
public:
    // Opens the temporary file for at most `mostFrames` frames. Returns null
    // with `error` naming the target when it cannot be created there.
    static std::unique_ptr<AudioFileWriter> create(const std::string& path, OutputFormat format, int channels,
                                                   int sampleRate, int64_t mostFrames, std::string& error);
    // Removes the temporary file unless it was committed.
    ~AudioFileWriter() override;

    bool write(const float* interleaved, int64_t frames, std::string& error) override;
    // Finishes the file and puts it in place under the target's name.
    bool commit(std::string& error);

    const std::string& path() const { return path_; }

    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

private:
    explicit AudioFileWriter(std::string path)
        : path_(std::move(path)) {}
    bool openFile(const OutputTarget& target, SF_INFO& info, std::string& error);
    bool openStream(const OutputTarget& target, OutputFormat format, SF_INFO& info, std::string& error);
    bool writePending(std::string& error);
    void discard();

    // libsndfile hands every call straight to the system; gathering blocks
    // into runs of about a second keeps the system calls few.
    static constexpr std::size_t kBatchFrames = 32768;

    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    int integerBits_ = 0;            // 16 or 24 for integer formats, 0 for float
    std::vector<float> pending_;     // interleaved samples not yet written
    std::vector<int32_t> integers_;  // the pending samples, converted
    std::string path_;               // as the user named it
    std::string finalPath_;          // the file it leads to, links followed
    std::string tempPath_;           // empty for a stream
    bool committed_ = false;
};

}  // namespace render
