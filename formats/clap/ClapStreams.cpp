/*
 * Moves whole byte strings through host streams that may transfer fewer bytes per call than asked,
 * looping until a buffer is written or a stream is read to its end under a size limit.
 */
#include "formats/clap/ClapStreams.h"

#include <array>

namespace formats::clap {

bool writeAll(const clap_ostream* stream, const uint8_t* data, std::size_t size) {
    if (!stream || !stream->write) return false;
    std::size_t done = 0;
    while (done < size) {
        const int64_t written = stream->write(stream, data + done, size - done);
        // A stream that takes nothing would have us loop for ever.
        if (written <= 0 || static_cast<uint64_t>(written) > size - done) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(const clap_istream* stream, std::size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    if (!stream || !stream->read) return false;
    // Reads in 4096-byte chunks; a read returning 0 marks the end.
    std::array<uint8_t, 4096> chunk{};
    for (;;) {
        const int64_t got = stream->read(stream, chunk.data(), chunk.size());
        if (got == 0) return true;
        // A count larger than the chunk asked for is treated as an error.
        if (got < 0 || static_cast<uint64_t>(got) > chunk.size()) return false;
        // With a limit of 65536, sixteen full chunks fit exactly; any further nonzero read fails.
        if (out.size() + static_cast<std::size_t>(got) > limit) return false;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    }
}

}  // namespace formats::clap
