// What the LV2 bundle and its binaries agree on: the URIs that name the
// plug-in, its panel and its saved state, the file names inside the bundle and
// the order of the ports.
#pragma once

#include <cstdint>

namespace formats::lv2 {

inline constexpr const char* kPluginUri = "urn:quorvel:orrelune";
inline constexpr const char* kUiUri = "urn:quorvel:orrelune#ui";
// The one state property: the instrument's whole state as an atom:Chunk.
inline constexpr const char* kStateKeyUri = "urn:quorvel:orrelune#state";
// Preset n is program n of the factory bank.
inline constexpr const char* kPresetUriPrefix = "urn:quorvel:orrelune#program";

inline constexpr const char* kPluginBinary = "Orrelune.so";
inline constexpr const char* kUiBinary = "Orrelune_ui.so";

// Ports: the twelve controls first, so that a control's port index is its
// parameter index (the panel writes ports by parameter), then the MIDI input
// and the two audio outputs.
inline constexpr uint32_t kControlPortCount = 12;
inline constexpr uint32_t kMidiInPort = 12;
inline constexpr uint32_t kLeftOutPort = 13;
inline constexpr uint32_t kRightOutPort = 14;
inline constexpr uint32_t kPortCount = 15;

// Hosts that say nothing about their block length still get a sensible
// announcement; the instrument renders longer blocks piece by piece anyway.
inline constexpr int32_t kUnannouncedBlockFrames = 4096;

}  // namespace formats::lv2
