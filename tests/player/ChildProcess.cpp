/*
 * Runs helper programs for tests and starts private JACK servers. ChildProcess spawns a program
 * with standard output sent to /dev/null and standard error written into a close-on-exec pipe. It
 * gathers that text in errorText_, hands whole lines past scanned_ to waitForLine, and keeps the
 * exit status once waitpid reaps the child, after which signal and wait do nothing more to the
 * process. TestJackServer launches jackd on its dummy backend under a unique name, counts as
 * running once a probe client can connect, and stop sends SIGTERM, then SIGKILL if needed.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// POSIX headers do not declare environ, so it is declared here to copy the parent's environment.
extern char** environ;

namespace playertest {

namespace {

using Clock = std::chrono::steady_clock;

// The list points into the strings' own buffers and ends with nullptr, as argv and envp need, so
// the texts must outlive it unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment) {
    int fds[2];
    // If the pipe fails, pid_ and errorPipe_ stay -1, so started() is false and readSome answers
    // false.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> argumentTexts = arguments;
    // The extra entries replace those of the same name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = false;
        // Names keep their '=', so "HOME=/tmp" gives "HOME=" and HOME never matches HOMEDIR.
        for (const std::string& extra : extraEnvironment) replaced = replaced || nameOf(extra) == nameOf(*entry);
        if (!replaced) environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // The test's own JACK clients hold sockets to the server; a child that
    // inherited them would keep them open after the test closes its clients,
    // and the server would wait on them forever.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A failed spawn leaves pid_ at -1, so started() reports false.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Only the read end is kept; with the write end closed here, reading sees end of file once the
    // child closes its standard error.
    errorPipe_ = fds[0];
}

ChildProcess::~ChildProcess() {
    // A reaped child (status_ set) is not killed, since its pid may already belong to another
    // process.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (errorPipe_ >= 0) ::close(errorPipe_);
}

// Answers true after a timeout or a read, and false only when there is no pipe or it reached end
// of file, in which case the pipe is closed.
bool ChildProcess::readSome(int timeoutMilliseconds) {
    if (errorPipe_ < 0) return false;
    pollfd entry{errorPipe_, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMilliseconds) <= 0) return true;
    char buffer[4096];
    const ssize_t count = ::read(errorPipe_, buffer, sizeof buffer);
    if (count <= 0) {
        ::close(errorPipe_);
        errorPipe_ = -1;
        return false;
    }
    errorText_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& text, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        // Only complete lines are taken; a trailing partial line waits for the next read.
        for (std::size_t newline; (newline = errorText_.find('\n', scanned_)) != std::string::npos;) {
            std::string line = errorText_.substr(scanned_, newline - scanned_);
            scanned_ = newline + 1;
            if (line.find(text) != std::string::npos) return line;
        }
        // Reads in 50 ms slices so the limit is checked regularly.
        if (Clock::now() >= end || !readSome(50)) return std::nullopt;
    }
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && !status_) ::kill(pid_, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    // A cached status is returned at once; a child that never started gives nothing.
    if (status_ || pid_ <= 0) return status_;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by a signal records -1.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            while (readSome(0)) {
            }
            return status_;
        }
        if (Clock::now() >= end) return std::nullopt;
        readSome(20);  // keeps the pipe drained so the child never blocks on it
    }
}

TestJackServer::TestJackServer(unsigned periodFrames)
    : periodFrames_(periodFrames) {
    // The process id plus this counter keeps names apart, e.g. "orrelune-test-1234-0", then "-1".
    static std::atomic<int> counter{0};
    const char* prefix = std::getenv("ORRELUNE_TEST_JACK_PREFIX");
    name_ = std::string(prefix && *prefix ? prefix : "orrelune-test") + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++);
    process_.emplace(std::vector<std::string>{"/usr/bin/jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r",
                                              std::to_string(kSampleRate), "-p", std::to_string(periodFrames)});
    if (!process_->started()) return;
    // Ready once a client can join; jackd takes a moment to set up.
    jack_set_error_function([](const char*) {});
    // At most 200 tries 50 ms apart, about ten seconds, stopping early if jackd has already
    // exited.
    for (int attempt = 0; attempt < 200 && !running_; ++attempt) {
        if (process_->wait(std::chrono::milliseconds(0))) break;
        jack_status_t status{};
        jack_client_t* probe = jack_client_open(
            "probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, name_.c_str());
        if (probe) {
            jack_client_close(probe);
            running_ = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

TestJackServer::~TestJackServer() { stop(); }

bool TestJackServer::available() { return ::access("/usr/bin/jackd", X_OK) == 0; }

void TestJackServer::stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    // SIGTERM gets ten seconds, then SIGKILL and a second wait.
    if (!process_->wait(std::chrono::seconds(10))) process_->signal(SIGKILL);
    process_->wait(std::chrono::seconds(10));
    running_ = false;
}

}  // namespace playertest
