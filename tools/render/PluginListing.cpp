/*
 * Prints a plain-text report of a loaded plug-in to a stream: its identity and shape, then each
 * program name with the current one marked, then each parameter's name, raw value and displayed
 * text. printPluginListing calls the three printers in that order. Each printer reads counts and
 * flags from the plug-in's AEffect and asks the plug-in for its strings through text and dispatch
 * calls. The unique ID is shown both through fourCharText from the preset code and as hexadecimal.
 */
#include "tools/render/PluginListing.h"

#include <cstdio>

#include "tools/render/PresetFile.h"

namespace render {

namespace {

// Six decimals whatever the value, so 0.5 prints as 0.500000 and the column keeps one shape.
std::string formatValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

// Pads on the right only; a text already at or past the width comes back whole, not cut, so "Gain"
// becomes "Gain" plus six spaces but a twelve-character name pushes the value column right.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

void printIdentity(vsthost::Plugin& plugin, const std::string& path, std::ostream& out) {
    const AEffect& effect = *plugin.effect();
    char id[16];
    // Eight hex digits after 0x fill ten characters, which leaves room for the terminator in the
    // 16-byte buffer.
    std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(effect.uniqueID));
    out << "library     " << path << "\n"
        << "name        " << plugin.text(effGetEffectName) << "\n"
        << "product     " << plugin.text(effGetProductString) << "\n"
        << "vendor      " << plugin.text(effGetVendorString) << ", version " << plugin.dispatch(effGetVendorVersion)
        << "\n"
        << "unique ID   '" << fourCharText(effect.uniqueID) << "' (" << id << ")\n"
        << "kind        " << ((effect.flags & effFlagsIsSynth) ? "instrument" : "effect") << ", " << effect.numInputs
        << " inputs, " << effect.numOutputs << " outputs"
        << ((effect.flags & effFlagsProgramChunks) ? ", programs saved as chunks" : "") << "\n";
}

void printPrograms(vsthost::Plugin& plugin, std::ostream& out) {
    const AEffect& effect = *plugin.effect();
    // Read once, then compared with each index below to mark the current program.
    const VstIntPtr current = plugin.dispatch(effGetProgram);
    out << "programs    " << effect.numPrograms << "\n";
    for (VstInt32 index = 0; index < effect.numPrograms; ++index) {
        // Indexes below 10 get one extra space so one- and two-digit numbers line up; from 100 on
        // they no longer align.
        out << "  " << (index < 10 ? " " : "") << index << "  " << plugin.text(effGetProgramNameIndexed, index)
            << (index == current ? "   (current)" : "") << "\n";
    }
}

void printParameters(vsthost::Plugin& plugin, std::ostream& out) {
    const AEffect& effect = *plugin.effect();
    out << "parameters  " << effect.numParams << "\n";
    for (VstInt32 index = 0; index < effect.numParams; ++index) {
        // Shown as "(display label)", for example "(-6.0 dB)"; when the label is empty its leading
        // space is left out too.
        const std::string display = plugin.text(effGetParamDisplay, index);
        const std::string label = plugin.text(effGetParamLabel, index);
        out << "  " << (index < 10 ? " " : "") << index << "  " << padded(plugin.text(effGetParamName, index), 10)
            << formatValue(plugin.getParameter(index)) << "  (" << display << (label.empty() ? "" : " " + label)
            << ")\n";
    }
}

}  // namespace

void printPluginListing(vsthost::Plugin& plugin, const std::string& path, std::ostream& out) {
    printIdentity(plugin, path, out);
    printPrograms(plugin, out);
    printParameters(plugin, out);
}

}  // namespace render
