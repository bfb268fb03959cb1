#include "tools/render/AudioFileWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "tools/render/FileBytes.h"
#include "tools/render/SampleConversion.h"

namespace render {

namespace {

// A WAV file cannot hold more than 4 GiB, some four and a half hours of
// 24-bit stereo at 44100 Hz. Audio that may grow larger goes into an RF64
// file, the WAV variant with 64-bit sizes; everything else into a plain WAV
// file, which every player reads.
constexpr int64_t kLargestWavBytes = (int64_t{1} << 32) - (int64_t{1} << 20);  // with room for the headers

int sndfileFormat(OutputFormat format, bool large) {
    const int wav = large ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
    switch (format) {
        case OutputFormat::Wav16:
            return wav | SF_FORMAT_PCM_16;
        case OutputFormat::Wav24:
            return wav | SF_FORMAT_PCM_24;
        case OutputFormat::WavFloat:
            return wav | SF_FORMAT_FLOAT;
        case OutputFormat::Flac16:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case OutputFormat::Flac24:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    }
    return wav | SF_FORMAT_PCM_24;
}

int bytesPerSample(OutputFormat format) {
    switch (format) {
        case OutputFormat::Wav16:
        case OutputFormat::Flac16:
            return 2;
        case OutputFormat::WavFloat:
            return 4;
        default:
            return 3;
    }
}

int integerBits(OutputFormat format) {
    switch (format) {
        case OutputFormat::Wav16:
        case OutputFormat::Flac16:
            return 16;
        case OutputFormat::WavFloat:
            return 0;
        default:
            return 24;
    }
}

}  // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::string& path, OutputFormat format, int channels,
                                                         int sampleRate, int64_t mostFrames, std::string& error) {
    std::string tempPath;
    const int fd = createTemporaryNextTo(path, tempPath, error);
    if (fd < 0) return nullptr;
    std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter(path, tempPath));
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat(format, mostFrames * channels * bytesPerSample(format) > kLargestWavBytes);
    if (!sf_format_check(&info)) {
        error = path + ": " + outputFormatDescription(format) + " cannot hold " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        ::close(fd);
        return nullptr;
    }
    writer->file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!writer->file_) {
        error = path + ": cannot start the audio file (" + sf_strerror(nullptr) + ")";
        ::close(fd);
        return nullptr;
    }
    writer->channels_ = channels;
    writer->integerBits_ = integerBits(format);
    return writer;
}

AudioFileWriter::~AudioFileWriter() {
    if (!committed_) discard();
}

void AudioFileWriter::discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    ::unlink(tempPath_.c_str());
}

bool AudioFileWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    pending_.insert(pending_.end(), interleaved, interleaved + frames * channels_);
    return pending_.size() < kBatchFrames * static_cast<std::size_t>(channels_) || writePending(error);
}

bool AudioFileWriter::writePending(std::string& error) {
    const auto frames = static_cast<sf_count_t>(pending_.size() / static_cast<std::size_t>(channels_));
    bool written = false;
    if (integerBits_ == 0) {
        written = sf_writef_float(file_, pending_.data(), frames) == frames;
    } else {
        // Converted here rather than by the library, so that every format
        // rounds and clips the same way.
        integers_.resize(pending_.size());
        toTopAlignedIntegers(pending_.data(), pending_.size(), integerBits_, integers_.data());
        written = sf_writef_int(file_, integers_.data(), frames) == frames;
    }
    pending_.clear();
    if (!written) {
        error = path_ + ": cannot write the audio (" + sf_strerror(file_) + ")";
        return false;
    }
    return true;
}

bool AudioFileWriter::commit(std::string& error) {
    if (!writePending(error)) {
        discard();
        committed_ = true;
        return false;
    }
    const int closed = sf_close(file_);
    file_ = nullptr;
    committed_ = true;
    if (closed != 0) {
        error = path_ + ": cannot finish the audio file (" + sf_error_number(closed) + ")";
        ::unlink(tempPath_.c_str());
        return false;
    }
    return replaceWithTemporary(tempPath_, path_, error);
}

}  // namespace render
