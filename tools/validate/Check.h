// A named check of the battery and its one-line verdict.
#pragma once

#include <string>
#include <vector>

namespace validate {

class Context;

// A failure is a breach of the VST 2.4 contract or behaviour that crashes or
// corrupts a host; a warning is a hazard a strict host may dislike. Only
// failures count against the plug-in.
enum class Outcome { Pass, Warn, Fail, Skip };

struct Verdict {
    Outcome outcome = Outcome::Pass;
    std::string detail;  // one line: what was done, or what went wrong

    static Verdict pass(std::string detail) { return {Outcome::Pass, std::move(detail)}; }
    static Verdict warn(std::string detail) { return {Outcome::Warn, std::move(detail)}; }
    static Verdict fail(std::string detail) { return {Outcome::Fail, std::move(detail)}; }
    static Verdict skip(std::string detail) { return {Outcome::Skip, std::move(detail)}; }
};

struct Check {
    std::string name;  // "area.behaviour"
    Verdict (*run)(Context& context);
};

// Collects what a check found wrong: failures, and hazards worth a warning.
// The verdict names the first failure (or, without any, the first hazard) and
// counts the rest, so it stays one line however many turn up.
class Findings {
public:
    void add(std::string problem);
    void warn(std::string hazard);
    // Adds `problem` when `holds` is false; returns `holds`.
    bool expect(bool holds, const std::string& problem);
    // Warns of `hazard` when `holds` is false; returns `holds`.
    bool expectOrWarn(bool holds, const std::string& hazard);
    bool any() const { return failures_.count > 0; }
    Verdict verdict(std::string passDetail) const;

private:
    struct Tally {
        std::string first;
        int count = 0;

        void add(std::string text);
        std::string summary(const char* kind) const;
    };

    Tally failures_;
    Tally hazards_;
};

// The checks of each area, in the order they run.
void addLifecycleChecks(std::vector<Check>& checks);
void addAudioChecks(std::vector<Check>& checks);
void addParameterChecks(std::vector<Check>& checks);
void addProgramChecks(std::vector<Check>& checks);
void addStateChecks(std::vector<Check>& checks);
void addMidiChecks(std::vector<Check>& checks);
void addHostMisbehaviourChecks(std::vector<Check>& checks);
void addEditorChecks(std::vector<Check>& checks);
void addRealtimeChecks(std::vector<Check>& checks);

std::vector<Check> allChecks();

}  // namespace validate
