// Whole byte strings through the host's streams, which may move fewer bytes
// per call than asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/clap/ClapAbi.h"

namespace formats::clap {

// Writes every byte; false when the stream reports an error or stops taking bytes.
bool writeAll(const clap_ostream* stream, const uint8_t* data, std::size_t size);

// Reads to the end of the stream, up to `limit` bytes; false on a read error
// or when the stream holds more than `limit` bytes.
bool readAll(const clap_istream* stream, std::size_t limit, std::vector<uint8_t>& out);

}  // namespace formats::clap
