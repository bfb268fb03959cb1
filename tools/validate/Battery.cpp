/*
 * Runs each selected check either in this process or in a forked child, and turns it into a
 * printed verdict line and a real-time tally. In a child, runHere() does the work and sends back
 * over a pipe one line holding the outcome code and counts, followed by the verdict text. The
 * parent reads this against a deadline, reaps the child and decodes the message, failing the check
 * on a hang, a crash or an unclean exit. Per-check tallies add up in total_, which the closing
 * real-time summary judges, and each verdict moves the counters in result_.
 */
#include "tools/validate/Battery.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

namespace validate {

namespace {

// Mixed with the battery seed in runHere(), so each check gets the same seed no matter which other
// checks run or in what order.
uint64_t nameHash(const std::string& name) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a offset basis
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

const char* label(Outcome outcome) {
    switch (outcome) {
        case Outcome::Pass:
            return "PASS";
        case Outcome::Warn:
            return "WARN";
        case Outcome::Fail:
            return "FAIL";
        case Outcome::Skip:
            return "SKIP";
    }
    return "?";
}

// How a check's child process reports its outcome to the battery.
constexpr Outcome kOutcomeCodes[] = {Outcome::Pass, Outcome::Fail, Outcome::Skip, Outcome::Warn};

// Any code outside 0–3 reads as Fail.
Outcome outcomeFrom(int code) {
    return code >= 0 && code < static_cast<int>(std::size(kOutcomeCodes)) ? kOutcomeCodes[code] : Outcome::Fail;
}

// The index in kOutcomeCodes is the code: Pass 0, Fail 1, Skip 2, Warn 3; the fallback 1 is Fail's
// code.
int codeOf(Outcome outcome) {
    for (int code = 0; code < static_cast<int>(std::size(kOutcomeCodes)); ++code) {
        if (kOutcomeCodes[code] == outcome) return code;
    }
    return 1;
}

// The child's message carries the detail on a single line that is read with getline, and print()
// gives each check one line, so line breaks become spaces.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Loops because write() may accept fewer bytes than asked; it stops without a word at an error or
// a zero-byte write.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

// Reached only when the child gave no parsable code or did not exit with status 0; a signal is
// named through strsignal.
std::string describeEnding(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("the check crashed (signal ") + std::to_string(WTERMSIG(status)) + ", " +
               strsignal(WTERMSIG(status)) + ")";
    }
    if (WIFEXITED(status)) {
        return "the check ended abnormally (exit status " + std::to_string(WEXITSTATUS(status)) +
               "; a sanitizer report above tells why)";
    }
    return "the check ended abnormally";
}

}  // namespace

Battery::Battery(const vsthost::PluginLibrary& library, const PluginShape& shape, BatteryOptions options)
    : library_(library),
      shape_(shape),
      options_(std::move(options)) {}

// An empty filter selects everything; otherwise it is enough for any one part to appear anywhere
// in the name.
bool Battery::selected(const std::string& name) const {
    if (options_.only.empty()) return true;
    for (const std::string& part : options_.only) {
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

BatteryResult Battery::run(const std::vector<Check>& checks, std::FILE* out) {
    for (const Check& check : checks) {
        if (!selected(check.name)) continue;
        const CheckRun run = options_.isolate ? runIsolated(check) : runHere(check);
        total_ += run.tally;
        // Only the first check with violations is remembered, for the summary's message.
        if (run.tally.violations() > 0 && firstViolator_.empty()) firstViolator_ = check.name;
        print(out, check.name, run);
        count(run.verdict);
    }
    const std::string summaryName = "realtime.whole-battery";
    if (selected(summaryName)) {
        // The summary runs no check, so its time is 0 and print() shows none.
        CheckRun summary{realtimeSummary(), {}, 0.0};
        print(out, summaryName, summary);
        count(summary.verdict);
    }
    // Skipped checks are counted in result_ but left out of this line.
    std::fprintf(out, "%d passed, %d failed, %d warnings\n", result_.passed, result_.failed, result_.warned);
    std::fflush(out);
    return result_;
}

Battery::CheckRun Battery::runHere(const Check& check) {
    const auto started = std::chrono::steady_clock::now();
    // realtimeTally() is cumulative, so subtracting the earlier value leaves this check's share
    // alone.
    const RealtimeTally before = realtimeTally();
    Context context(library_, shape_, options_.seed ^ nameHash(check.name));
    CheckRun run;
    run.verdict = check.run(context);
    run.tally = realtimeTally() - before;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

Battery::CheckRun Battery::runIsolated(const Check& check) {
    const auto started = std::chrono::steady_clock::now();
    int channel[2];
    // If no pipe or child can be made, the check runs in this process instead.
    if (::pipe(channel) != 0) return runHere(check);
    // Flushes every stdio stream so that buffered text is not written a second time when the
    // child's copy exits through std::exit.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return runHere(check);
    }
    if (child == 0) {
        ::close(channel[0]);
        const CheckRun run = runHere(check);
        std::ostringstream message;
        // The format is the code and four counts separated by spaces, a newline, then the one-line
        // detail; the parent reads them back in the same order.
        message << codeOf(run.verdict.outcome) << ' ' << run.tally.audioCalls << ' ' << run.tally.allocations << ' '
                << run.tally.releases << ' ' << run.tally.locks << '\n'
                << oneLine(run.verdict.detail);
        writeAll(channel[1], message.str());
        ::close(channel[1]);
        // A normal exit, so that leak and race detectors still report at the end.
        std::exit(0);
    }
    ::close(channel[1]);

    // The parent has already closed its own write end, so read() returns 0 once the child's copy
    // closes too, which ends the loop.
    std::string received;
    bool timedOut = false;
    const auto deadline = started + std::chrono::seconds(options_.timeoutSeconds);
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd waiting{channel[0], POLLIN, 0};
        // Waits at most one second at a time, so the deadline is checked again even when nothing
        // arrives.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        // An interrupted poll or an empty wait just goes round again, and the deadline check at
        // the top ends the wait.
        if (ready <= 0) continue;
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    // A hung child is killed first so that waitpid() cannot block on it; the loop below retries
    // while a signal interrupts the wait.
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    CheckRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::istringstream reader(received);
    // Stays -1 if the child died before writing, because extraction from an empty stream fails.
    int code = -1;
    reader >> code >> run.tally.audioCalls >> run.tally.allocations >> run.tally.releases >> run.tally.locks;
    std::string detail;
    // Skips the newline after the last count so that getline reads the detail line.
    reader.ignore(1);
    std::getline(reader, detail);
    // A child that wrote a verdict still fails if it then exits non-zero, as a sanitizer report at
    // exit would make it; its detail is kept in the message.
    const bool cleanExit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (timedOut) {
        run.verdict =
            Verdict::fail("the check hung: no verdict after " + std::to_string(options_.timeoutSeconds) + " s");
    } else if (code < 0 || !cleanExit) {
        run.verdict = Verdict::fail(describeEnding(status) + (detail.empty() ? "" : "; it had found: " + detail));
    } else {
        run.verdict = Verdict{outcomeFrom(code), detail};
    }
    return run;
}

Verdict Battery::realtimeSummary() const {
    if (!realtimeWatchActive()) {
        return Verdict::skip("this build cannot watch allocations and locks");
    }
    // A watch that misses a deliberate probe would show zero violations for any plug-in, so that
    // case fails instead of passing.
    if (!realtimeWatchSeesProbe()) {
        return Verdict::fail("the watch missed a probe allocation or lock, so its silence proves nothing");
    }
    if (total_.violations() == 0) {
        return Verdict::pass("no allocation, release or lock in " + std::to_string(total_.audioCalls) +
                             " processReplacing and effProcessEvents calls (" + realtimeWatchMethod() + ")");
    }
    return Verdict::fail(std::to_string(total_.allocations) + " allocations, " + std::to_string(total_.releases) +
                         " releases and " + std::to_string(total_.locks) + " locks inside " +
                         std::to_string(total_.audioCalls) + " audio calls, the first during " + firstViolator_);
}

void Battery::print(std::FILE* out, const std::string& name, const CheckRun& run) {
    std::fprintf(out, "[%s] %s: %s", label(run.verdict.outcome), name.c_str(), oneLine(run.verdict.detail).c_str());
    // Times under 0.05 s are left off; longer ones print with one decimal, as " (2.3 s)".
    if (run.seconds >= 0.05) std::fprintf(out, " (%.1f s)", run.seconds);
    std::fprintf(out, "\n");
    std::fflush(out);
}

// Each outcome lands in exactly one counter, except Warn, which lands in both passed and warned.
void Battery::count(const Verdict& verdict) {
    switch (verdict.outcome) {
        case Outcome::Pass:
            ++result_.passed;
            break;
        case Outcome::Warn:
            // A warning does not count against the plug-in: the check passed.
            ++result_.passed;
            ++result_.warned;
            break;
        case Outcome::Fail:
            ++result_.failed;
            break;
        case Outcome::Skip:
            ++result_.skipped;
            break;
    }
}

}  // namespace validate
