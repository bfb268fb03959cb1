// Renders a fixed performance through a CLAP plug-in library and writes the
// sound (32-bit floats, left and right interleaved, little-endian) and the
// state saved after it. The same program built for Linux and for Windows
// shows that both builds of the plug-in play and save the same bits.
//   orrelune-clap-render <plugin.clap> <sound file> <state file>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/clap-host/ClapInstance.h"

namespace {

constexpr const char* kPluginId = "com.quorvel.orrelune";
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
constexpr int kBlocks = 40;  // some 0.4 seconds

// Block by block: notes in both dialects, a bend, the silencing controller,
// and parameter changes inside blocks, which cut them at their frame.
void eventsOfBlock(int block, claphost::InputEvents& events) {
    switch (block) {
        case 0:
            events.addNote(5, CLAP_EVENT_NOTE_ON, 60, 0.8);
            events.addMidi(100, 0x90, 64, 90);
            events.addParameter(300, 10, 0.3);
            break;
        case 3:
            events.addParameter(0, 11, 0.9);
            events.addMidi(17, 0xE0, 0x00, 0x48);
            events.addNote(17, CLAP_EVENT_NOTE_ON, 67, 1.0);
            events.addParameter(17, 0, 1.0);
            break;
        case 9:
            events.addNote(200, CLAP_EVENT_NOTE_OFF, 60, 0.0);
            events.addParameter(511, 8, 0.1);
            break;
        case 20:
            events.addMidi(50, 0xB0, 123, 0);
            events.addNote(60, CLAP_EVENT_NOTE_ON, 48, 0.5);
            events.addParameter(400, 2, 0.9);
            break;
        default:
            break;
    }
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <plugin.clap> <sound file> <state file>\n", argv[0]);
        return 2;
    }
    std::string error;
    auto library = claphost::ClapLibrary::open(argv[1], error);
    if (!library) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    claphost::ClapHost host;
    auto instance = claphost::ClapInstance::create(*library, host, kPluginId, error);
    if (!instance || !instance->activate(kRate, 1, kBlock) || !instance->startProcessing()) {
        std::fprintf(stderr, "%s: no instance of %s could be made ready (%s)\n", argv[1], kPluginId, error.c_str());
        return 1;
    }
    std::vector<float> sound;
    std::vector<float> left(kBlock), right(kBlock);
    for (int block = 0; block < kBlocks; ++block) {
        claphost::InputEvents events;
        eventsOfBlock(block, events);
        if (instance->process(&events, nullptr, left.data(), right.data(), kBlock) != CLAP_PROCESS_CONTINUE) {
            std::fprintf(stderr, "%s: block %d was refused\n", argv[1], block);
            return 1;
        }
        for (uint32_t i = 0; i < kBlock; ++i) {
            sound.push_back(left[i]);
            sound.push_back(right[i]);
        }
    }
    instance->stopProcessing();
    instance->deactivate();
    const auto state = instance->saveState(100);
    if (!state) {
        std::fprintf(stderr, "%s: the state could not be saved\n", argv[1]);
        return 1;
    }
    if (!writeFile(argv[2], sound.data(), sound.size() * sizeof(float)) ||
        !writeFile(argv[3], state->data(), state->size())) {
        std::fprintf(stderr, "%s or %s: cannot be written\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
