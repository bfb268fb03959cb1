/*
 * Gathers a check's failures and hazards into two tallies that keep only the first text and a
 * count, and folds them into one verdict. Any failure outranks every hazard, and either outranks
 * the pass detail. allChecks builds the whole battery area by area, in the order the add functions
 * are called.
 */
#include "tools/validate/Check.h"

namespace validate {

void Findings::Tally::add(std::string text) {
    // Only the first text is kept; later ones only raise the count, so three failures read "first
    // (and 2 more problems)".
    if (count++ == 0) first = std::move(text);
}

std::string Findings::Tally::summary(const char* kind) const {
    // One entry, or none, gives the bare first text; with no entries at all that text is empty.
    if (count <= 1) return first;
    return first + " (and " + std::to_string(count - 1) + " more " + kind + ")";
}

void Findings::add(std::string problem) { failures_.add(std::move(problem)); }
void Findings::warn(std::string hazard) { hazards_.add(std::move(hazard)); }

bool Findings::expect(bool holds, const std::string& problem) {
    if (!holds) add(problem);
    return holds;
}

bool Findings::expectOrWarn(bool holds, const std::string& hazard) {
    if (!holds) warn(hazard);
    return holds;
}

Verdict Findings::verdict(std::string passDetail) const {
    if (failures_.count > 0) return Verdict::fail(failures_.summary("problems"));
    if (hazards_.count > 0) return Verdict::warn(hazards_.summary("hazards"));
    return Verdict::pass(std::move(passDetail));
}

std::vector<Check> allChecks() {
    std::vector<Check> checks;
    addLifecycleChecks(checks);
    addAudioChecks(checks);
    addParameterChecks(checks);
    addProgramChecks(checks);
    addStateChecks(checks);
    addMidiChecks(checks);
    addHostMisbehaviourChecks(checks);
    addEditorChecks(checks);
    addRealtimeChecks(checks);
    return checks;
}

}  // namespace validate
