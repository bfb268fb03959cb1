// The Turtle files of the bundle, written from the instrument's own tables
// (parameter names, the first program's values as defaults, the factory
// programs as presets), so the description cannot drift from the code.
#pragma once

#include <string>

namespace formats::lv2 {

// manifest.ttl: what the bundle holds and where each description lives.
std::string manifestTurtle();
// Orrelune.ttl: the plug-in with its ports and features, and its panel.
std::string pluginTurtle();
// presets.ttl: the eight factory programs as presets, by name, as port values.
std::string presetsTurtle();

// A control port's symbol: its parameter name in lower case, words joined by
// underscores ("A Mode" is a_mode).
std::string portSymbol(const std::string& parameterName);
// A float as a Turtle decimal that reads back as the same float.
std::string turtleDecimal(float value);

}  // namespace formats::lv2
