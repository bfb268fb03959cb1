// Reads a picture committed in resources/.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> readCommitted(const std::string& name) {
    // Binary mode keeps the bytes as stored; a file that cannot be opened yields an empty vector.
    std::ifstream file(std::string(RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
