/*
 * Generates the Turtle text of the LV2 bundle: the manifest, the plugin and UI description, and
 * one preset per program. Port names, defaults and preset values are read from a live
 * HostedInstrument made at 44100 Hz with 1-frame blocks, so the text follows what the instrument
 * reports. portSymbol turns a parameter name into the same symbol in the port list and in the
 * presets, which is how a preset's values reach their ports.
 */
#include "formats/lv2/BundleDescription.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "formats/common/HostedInstrument.h"
#include "formats/lv2/Lv2Identity.h"

namespace formats::lv2 {

namespace {

// Written at the top of each of the three documents, so each one parses on its own.
constexpr const char* kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

constexpr const char* kDescriptionFile = "Orrelune.ttl";
constexpr const char* kPresetsFile = "presets.ttl";

std::string uri(const std::string& text) { return "<" + text + ">"; }

// Program numbers run from 0 to kProgramCount - 1; the manifest and the presets both build the IRI
// here, so their entries name the same resource.
std::string presetUri(int32_t program) { return uri(kPresetUriPrefix + std::to_string(program)); }

// Names are plain letters and spaces; quotes and backslashes are escaped all
// the same so that any name stays a valid literal.
std::string literal(const std::string& text) {
    // Example: the text a"b becomes "a\"b", with the surrounding quotes.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes one control port's properties inside a node that the caller opens and closes. Its symbol
// comes from the same portSymbol call presetsTurtle makes, and its default is the first factory
// program's value, as defaultValue holds it.
void writeControlPort(std::ostringstream& out, HostedInstrument& instrument, int32_t index) {
    const std::string name = instrument.parameterName(index);
    out << "    a lv2:InputPort, lv2:ControlPort ;\n"
        << "    lv2:index " << index << " ;\n"
        << "    lv2:symbol " << literal(portSymbol(name)) << " ;\n"
        << "    lv2:name " << literal(name) << " ;\n"
        << "    lv2:default " << turtleDecimal(HostedInstrument::defaultValue(index)) << " ;\n"
        << "    lv2:minimum 0.0 ;\n"
        << "    lv2:maximum 1.0 ;\n";
}

// Control ports take indices 0 to kParameterCount - 1, the parameter indices themselves. Each
// control port is followed by "] , [", which opens the next node; the right output's "] ." ends
// the plugin's statement, so pluginTurtle can start the UI subject right after.
void writePorts(std::ostringstream& out) {
    HostedInstrument instrument(44100.0, 1);
    out << "  lv2:port [\n";
    for (int32_t i = 0; i < HostedInstrument::kParameterCount; ++i) {
        writeControlPort(out, instrument, i);
        out << "  ] , [\n";
    }
    out << "    a lv2:InputPort, atom:AtomPort ;\n"
        << "    atom:bufferType atom:Sequence ;\n"
        << "    atom:supports midi:MidiEvent ;\n"
        << "    lv2:designation lv2:control ;\n"
        << "    lv2:index " << kMidiInPort << " ;\n"
        << "    lv2:symbol \"midi_in\" ;\n"
        << "    lv2:name \"MIDI In\" ;\n"
        << "  ] , [\n"
        << "    a lv2:OutputPort, lv2:AudioPort ;\n"
        << "    lv2:index " << kLeftOutPort << " ;\n"
        << "    lv2:symbol \"out_left\" ;\n"
        << "    lv2:name \"Left\" ;\n"
        << "  ] , [\n"
        << "    a lv2:OutputPort, lv2:AudioPort ;\n"
        << "    lv2:index " << kRightOutPort << " ;\n"
        << "    lv2:symbol \"out_right\" ;\n"
        << "    lv2:name \"Right\" ;\n"
        << "  ] .\n";
}

}  // namespace

std::string portSymbol(const std::string& parameterName) {
    // Lowercases letters and digits and turns each run of other characters into one underscore,
    // dropping leading and trailing ones. Example: "Filter  Cutoff (Hz)" gives "filter_cutoff_hz";
    // "2nd Osc" gives "2nd_osc", then "p_2nd_osc"; a name with no letters or digits gives "p_".
    std::string symbol;
    for (char c : parameterName) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            symbol += static_cast<char>(std::tolower(u));
        } else if (!symbol.empty() && symbol.back() != '_') {
            symbol += '_';
        }
    }
    while (!symbol.empty() && symbol.back() == '_') symbol.pop_back();
    // A symbol may not start with a digit.
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0]))) symbol.insert(0, "p_");
    return symbol;
}

std::string turtleDecimal(float value) {
    // The shortest digits that read back as this float, without an exponent,
    // and with a point: Turtle reads "1" as an integer and "1.0" as a decimal.
    char text[64];
    // Fixed format with no precision gives the shortest digits that read back exactly. Example:
    // 0.25f gives "0.25"; 1.0f gives "1", which the check below turns into "1.0".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string decimal(text, result.ptr);
    if (decimal.find('.') == std::string::npos) decimal += ".0";
    return decimal;
}

// Names the plugin, the UI and every preset, each with a pointer to the file that describes it.
std::string manifestTurtle() {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(kPluginUri) << "\n"
        << "  a lv2:Plugin, lv2:InstrumentPlugin ;\n"
        << "  lv2:binary <" << kPluginBinary << "> ;\n"
        << "  rdfs:seeAlso <" << kDescriptionFile << "> .\n\n";
    out << uri(kUiUri) << "\n"
        << "  a ui:X11UI ;\n"
        << "  ui:binary <" << kUiBinary << "> ;\n"
        << "  rdfs:seeAlso <" << kDescriptionFile << "> .\n";
    for (int32_t p = 0; p < HostedInstrument::kProgramCount; ++p) {
        out << "\n"
            << presetUri(p) << "\n"
            << "  a pset:Preset ;\n"
            << "  lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "  rdfs:seeAlso <" << kPresetsFile << "> .\n";
    }
    return out.str();
}

// The plugin's properties end with ";" so writePorts continues the same subject with its lv2:port
// list.
std::string pluginTurtle() {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(kPluginUri) << "\n"
        << "  a lv2:Plugin, lv2:InstrumentPlugin ;\n"
        << "  doap:name \"Orrelune\" ;\n"
        << "  doap:maintainer [ foaf:name \"Quorvel\" ] ;\n"
        << "  lv2:minorVersion 0 ;\n"
        << "  lv2:microVersion 0 ;\n"
        << "  lv2:requiredFeature urid:map ;\n"
        << "  lv2:optionalFeature lv2:hardRTCapable, opts:options, bufsz:boundedBlockLength ;\n"
        << "  opts:supportedOption bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
        << "  lv2:extensionData state:interface ;\n"
        << "  ui:ui " << uri(kUiUri) << " ;\n";
    writePorts(out);
    out << "\n"
        << uri(kUiUri) << "\n"
        << "  a ui:X11UI ;\n"
        << "  lv2:requiredFeature ui:idleInterface, ui:parent ;\n"
        << "  lv2:optionalFeature ui:resize, ui:noUserResize ;\n"
        << "  lv2:extensionData ui:idleInterface .\n";
    return out.str();
}

std::string presetsTurtle() {
    std::ostringstream out;
    out << kPrefixes;
    // One instrument serves every preset: each setProgram switches it, and the names and values
    // are then read from what it holds.
    HostedInstrument instrument(44100.0, 1);
    for (int32_t p = 0; p < HostedInstrument::kProgramCount; ++p) {
        instrument.setProgram(p);
        out << presetUri(p) << "\n"
            << "  a pset:Preset ;\n"
            << "  lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "  rdfs:label " << literal(instrument.programName(p)) << " ;\n"
            << "  lv2:port [\n";
        for (int32_t i = 0; i < HostedInstrument::kParameterCount; ++i) {
            // The first node is opened by "lv2:port [" above; each later one first closes the node
            // before it.
            if (i > 0) out << "  ] , [\n";
            out << "    lv2:symbol " << literal(portSymbol(instrument.parameterName(i))) << " ;\n"
                << "    pset:value " << turtleDecimal(instrument.parameter(i)) << " ;\n";
        }
        out << "  ] .\n\n";
    }
    return out.str();
}

}  // namespace formats::lv2
