// Writes the bundle's Turtle files into a folder:
//   orrelune-lv2-turtle <bundle folder>
#include <fstream>
#include <iostream>
#include <string>

#include "formats/lv2/BundleDescription.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    // Binary mode with truncation, so a rerun replaces each file exactly, with no newline
    // translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failure while flushing is reported too.
    if (!out) {
        std::cerr << "orrelune-lv2-turtle: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orrelune-lv2-turtle <bundle folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    // The chain stops at the first failed file, leaving later files unwritten; the exit status is
    // then 1, and 2 for a wrong argument count.
    const bool written = writeFile(folder + "/manifest.ttl", formats::lv2::manifestTurtle()) &&
                         writeFile(folder + "/Orrelune.ttl", formats::lv2::pluginTurtle()) &&
                         writeFile(folder + "/presets.ttl", formats::lv2::presetsTurtle());
    return written ? 0 : 1;
}
