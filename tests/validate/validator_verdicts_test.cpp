// Runs vst-validate against an instrument built with known faults and checks
// that each fault is caught by the check meant for it, that a crash or a hang
// costs only its own check, and that the summary and exit status tell.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct ValidatorRun {
    std::map<std::string, std::string> verdicts;  // check name -> PASS, FAIL or SKIP
    std::map<std::string, std::string> details;
    std::string lastLine;
    int exitStatus = -1;
};

// A verdict line ends in the check's duration, " (1.2 s)", when it took a while.
std::string withoutDuration(const std::string& detail) {
    const std::size_t open = detail.rfind(" (");
    if (open == std::string::npos || detail.size() < 4 || detail.compare(detail.size() - 3, 3, " s)") != 0) {
        return detail;
    }
    const std::string number = detail.substr(open + 2, detail.size() - 3 - (open + 2));
    const bool duration = !number.empty() && number.find_first_not_of("0123456789.") == std::string::npos;
    return duration ? detail.substr(0, open) : detail;
}

ValidatorRun runValidator(const std::string& arguments) {
    ValidatorRun run;
    const std::string command = std::string(VST_VALIDATE_PATH) + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        run.lastLine = text;
        // "[FAIL] name: detail"
        if (text.size() > 7 && text[0] == '[' && text[5] == ']') {
            const std::size_t colon = text.find(": ", 7);
            const std::string name = text.substr(7, colon - 7);
            run.verdicts[name] = text.substr(1, 4);
            run.details[name] = withoutDuration(colon == std::string::npos ? "" : text.substr(colon + 2));
        }
    }
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string faultyInstrument(const std::string& fault) {
    return std::string(FAULTY_INSTRUMENTS_DIR) + "/faulty_" + fault + ".so";
}

int countOf(const ValidatorRun& run, const std::string& verdict) {
    int count = 0;
    for (const auto& [name, given] : run.verdicts) count += given == verdict ? 1 : 0;
    return count;
}

std::string summaryOf(const ValidatorRun& run) {
    return std::to_string(countOf(run, "PASS") + countOf(run, "WARN")) + " passed, " +
           std::to_string(countOf(run, "FAIL")) + " failed, " + std::to_string(countOf(run, "WARN")) + " warnings";
}

// A plug-in that keeps the contract but makes every choice a strict host
// dislikes: warnings, and not one failure.
TEST(FaultyInstrument, ChoicesAreWarningsNotFailures) {
    const ValidatorRun run = runValidator(FAULTY_INSTRUMENT_PATH);
    for (const auto& [name, verdict] : run.verdicts) EXPECT_NE(verdict, "FAIL") << name << ": " << run.details.at(name);
    const std::vector<std::pair<std::string, std::string>> warnings = {
        {"parameters.every-index-every-value", "reads back as nan"},  // NaN kept as written
        {"state.hostile-values", "outside 0..1 or as NaN"},           // chunks hold what it likes
        {"audio.silence-after-tails", "denormal"},                    // a fade through the denormals
    };
    for (const auto& [name, phrase] : warnings) {
        ASSERT_EQ(run.verdicts.count(name), 1u) << name;
        EXPECT_EQ(run.verdicts.at(name), "WARN") << name << ": " << run.details.at(name);
        EXPECT_NE(run.details.at(name).find(phrase), std::string::npos) << name << ": " << run.details.at(name);
    }
    EXPECT_EQ(run.lastLine, summaryOf(run));
    EXPECT_EQ(run.exitStatus, 0);
}

// One build per fault: the check meant for it fails. Each runs alone, so a
// crash or a hang costs only that check.
struct Fault {
    const char* name;   // the FAULT_* name in lower case
    const char* check;  // the check that must catch it
    const char* phrase;
};

class FaultCorpus : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultCorpus, IsCaughtByItsCheck) {
    const Fault& fault = GetParam();
    // Only the hang waits for its timeout; every other check ends long before.
    const std::string timeout = std::string(fault.phrase) == "hung" ? "--timeout 10 " : "";
    const ValidatorRun run = runValidator(timeout + "--only " + fault.check + " " + faultyInstrument(fault.name));
    ASSERT_EQ(run.verdicts.count(fault.check), 1u) << run.lastLine;
    EXPECT_EQ(run.verdicts.at(fault.check), "FAIL") << run.details.at(fault.check);
    EXPECT_NE(run.details.at(fault.check).find(fault.phrase), std::string::npos) << run.details.at(fault.check);
    EXPECT_EQ(run.lastLine, summaryOf(run));
    EXPECT_EQ(run.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultCorpus,
    ::testing::Values(Fault{"output_left_unwritten", "audio.silence-before-any-note", "unwritten"},
                      Fault{"chunk_flag_without_chunks", "state.bank-round-trip", "no chunk"},
                      Fault{"chunk_does_not_restore", "state.program-round-trip", "restored"},
                      Fault{"can_do_everything", "host.unknown-capabilities", "answered yes"},
                      Fault{"midi_only_at_first_resume", "midi.asked-at-every-resume", "no audioMasterWantMidi"},
                      Fault{"unterminated_program_name", "programs.names", "bytes, more than 25"},
                      Fault{"writes_past_frames", "lifecycle.every-block-size", "outside"},
                      Fault{"nan_from_playable_value", "parameters.every-index-every-value", "NaN"},
                      Fault{"allocates_while_rendering", "realtime.busy-session", "allocations"},
                      Fault{"crash_on_second_edit_close", "editor.close-twice-unopened", "crashed"},
                      Fault{"ignores_event_offsets", "midi.note-at-its-offset", "sounded from frame 0"},
                      Fault{"hangs_on_can_do", "host.every-opcode", "hung"},
                      Fault{"long_parameter_name", "parameters.texts-fit", "more than 9"},
                      Fault{"writes_at_zero_frames", "host.zero-and-negative-frames", "wrote"},
                      Fault{"half_of_long_blocks", "host.blocks-larger-than-announced", "unwritten"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// The same seed gives the same verdicts, the check that runs a second
// thread included.
TEST(FaultyInstrument, VerdictsRepeatWithTheSameSeed) {
    const std::string arguments = "--seed 7 --only parameters. --only state. " + std::string(FAULTY_INSTRUMENT_PATH);
    const ValidatorRun first = runValidator(arguments);
    const ValidatorRun second = runValidator(arguments);
    EXPECT_FALSE(first.verdicts.empty());
    EXPECT_EQ(first.verdicts, second.verdicts);
    EXPECT_EQ(first.details, second.details);
}

TEST(ValidatorArguments, MissingLibraryIsReportedByName) {
    const ValidatorRun run = runValidator("/nonexistent/plugin.so");
    EXPECT_EQ(run.lastLine, "0 passed, 1 failed, 0 warnings");
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(ValidatorArguments, UnknownOptionIsAUsageError) { EXPECT_EQ(runValidator("--frobnicate").exitStatus, 2); }

}  // namespace
