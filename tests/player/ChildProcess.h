// A program run by a test: its standard error read line by line through a
// pipe, stopped with a signal, and waited for with a limit so that a hung
// child fails the test instead of hanging it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace playertest {

class ChildProcess {
public:
    // Starts `arguments[0]` (a path) with the environment plus `extraEnvironment`
    // ("NAME=VALUE" entries, replacing any of the same name); standard output
    // is thrown away.
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});
    // Kills the child if it still runs.
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    // Reads standard error until a line contains `text`; answers that line,
    // or nothing when the child ends or the limit passes first.
    std::optional<std::string> waitForLine(const std::string& text, std::chrono::milliseconds limit);
    // Everything read from standard error so far.
    const std::string& errorText() const { return errorText_; }

    void signal(int number);
    // The exit status once the child ends, or nothing when it runs past the
    // limit; -1 for a child ended by a signal.
    std::optional<int> wait(std::chrono::milliseconds limit);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    bool readSome(int timeoutMilliseconds);

    pid_t pid_ = -1;
    int errorPipe_ = -1;
    std::string errorText_;
    std::size_t scanned_ = 0;  // lines before this offset have been offered to waitForLine
    std::optional<int> status_;
};

// A JACK server of its own for one test: the dummy backend (no sound card),
// a unique name, and stopped when the object goes.
class TestJackServer {
public:
    static constexpr unsigned kSampleRate = 44100;

    explicit TestJackServer(unsigned periodFrames = 256);
    ~TestJackServer();

    // Whether jackd exists here at all.
    static bool available();
    // Whether the server answers clients.
    bool running() const { return running_; }
    const std::string& name() const { return name_; }
    unsigned periodFrames() const { return periodFrames_; }
    // Stops it now with SIGTERM, as a user or a system shutdown would.
    void stop();

private:
    std::string name_;
    unsigned periodFrames_;
    std::optional<ChildProcess> process_;
    bool running_ = false;
};

}  // namespace playertest
