#include "tools/render/AudioFileWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "tools/render/FileBytes.h"
#include "tools/render/OutputTarget.h"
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

bool isFlac(OutputFormat format) { return format == OutputFormat::Flac16 || format == OutputFormat::Flac24; }

void putLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The header of a WAV stream whose length is not known when it starts: both
// sizes hold the largest value, which readers of pipes take as "until the
// end of the data".
std::vector<uint8_t> streamingWavHeader(OutputFormat format, int channels, int sampleRate) {
    constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
    constexpr uint16_t kPcm = 1;
    constexpr uint16_t kIeeeFloat = 3;
    const bool floating = format == OutputFormat::WavFloat;
    const auto blockAlign = static_cast<uint32_t>(channels * bytesPerSample(format));
    constexpr std::size_t kLongestHeader = 46;  // the float form's
    std::vector<uint8_t> bytes;
    bytes.reserve(kLongestHeader);
    auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    putLittleEndian(bytes, kUnknownSize, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(bytes, floating ? 18 : 16, 4);  // a float format carries an empty extension size
    putLittleEndian(bytes, floating ? kIeeeFloat : kPcm, 2);
    putLittleEndian(bytes, static_cast<uint32_t>(channels), 2);
    putLittleEndian(bytes, static_cast<uint32_t>(sampleRate), 4);
    putLittleEndian(bytes, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
    putLittleEndian(bytes, blockAlign, 2);
    putLittleEndian(bytes, static_cast<uint32_t>(8 * bytesPerSample(format)), 2);
    if (floating) putLittleEndian(bytes, 0, 2);
    tag("data");
    putLittleEndian(bytes, kUnknownSize, 4);
    return bytes;
}

}  // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::string& path, OutputFormat format, int channels,
                                                         int sampleRate, int64_t mostFrames, std::string& error) {
    const std::optional<OutputTarget> target = findOutputTarget(path, error);
    if (!target) return nullptr;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat(format, mostFrames * channels * bytesPerSample(format) > kLargestWavBytes);
    if (!sf_format_check(&info)) {
        error = path + ": " + outputFormatDescription(format) + " cannot hold " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter(path));
    writer->channels_ = channels;
    writer->integerBits_ = integerBits(format);
    if (target->stream ? writer->openStream(*target, format, info, error) : writer->openFile(*target, info, error)) {
        return writer;
    }
    return nullptr;
}

bool AudioFileWriter::openFile(const OutputTarget& target, SF_INFO& info, std::string& error) {
    finalPath_ = target.path;
    const int fd = createTemporaryNextTo(target.path, tempPath_, error);
    if (fd < 0) return false;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        error = path_ + ": cannot start the audio file (" + sf_strerror(nullptr) + ")";
        ::close(fd);
        return false;
    }
    return true;
}

// A stream cannot be gone back over, so the library cannot fill in the
// sizes at the end: the header goes first, with the sizes left open, and the
// library writes the bare samples after it.
bool AudioFileWriter::openStream(const OutputTarget& target, OutputFormat format, SF_INFO& info, std::string& error) {
    if (isFlac(format)) {
        error = path_ + ": FLAC cannot be written as a stream (to a pipe, a device or standard output); choose " +
                "wav16, wav24 or wav32f with --format";
        return false;
    }
    const int fd = openStreamTarget(target, error);
    if (fd < 0) return false;
    const bool owned = fd != STDOUT_FILENO;
    if (!writeAll(fd, streamingWavHeader(format, info.channels, info.samplerate))) {
        error = path_ + ": cannot write the audio (" + systemReason() + ")";
        if (owned) ::close(fd);
        return false;
    }
    info.format = SF_FORMAT_RAW | (info.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, owned ? SF_TRUE : SF_FALSE);
    if (!file_) {
        error = path_ + ": cannot start the audio stream (" + sf_strerror(nullptr) + ")";
        if (owned) ::close(fd);
        return false;
    }
    return true;
}

AudioFileWriter::~AudioFileWriter() {
    if (!committed_) discard();
}

void AudioFileWriter::discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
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
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        return false;
    }
    return tempPath_.empty() || replaceWithTemporary(tempPath_, finalPath_, error);
}

}  // namespace render
