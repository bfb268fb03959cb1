#include "tools/render/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tools/render/FileBytes.h"

namespace render {

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMostLinks = 40;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with the links of its last component followed; folders on the
// way are left for the system to follow.
std::optional<std::string> followLinks(const std::string& name, std::string& error) {
    std::string path = name;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> target(4096);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = name + ": cannot read the symbolic link (" + systemReason() + ")";
            return std::nullopt;
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next[0] == '/' ? next : folderOf(path) + "/" + next;
    }
    error = name + ": too many levels of symbolic links";
    return std::nullopt;
}

const char* refusedKind(mode_t mode) {
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither a file, a pipe nor a character device";
}

}  // namespace

std::optional<OutputTarget> findOutputTarget(const std::string& name, std::string& error) {
    if (name == "-") return OutputTarget{true, name};
    std::optional<std::string> path = followLinks(name, error);
    if (!path) return std::nullopt;
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return OutputTarget{false, *path};  // a new file
    if (S_ISREG(info.st_mode)) return OutputTarget{false, *path};
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) return OutputTarget{true, *path};
    if (S_ISDIR(info.st_mode)) {
        error = name + ": is a folder, not a file name";
    } else {
        error = name + ": is " + refusedKind(info.st_mode) +
                "; output goes only to files, pipes, character devices or standard output (-)";
    }
    return std::nullopt;
}

int openStreamTarget(const OutputTarget& target, std::string& error) {
    if (target.path == "-") return STDOUT_FILENO;
    // No O_CREAT and no O_TRUNC: the pipe or device is used as it is.
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) error = target.path + ": cannot open for writing (" + systemReason() + ")";
    return fd;
}

bool sameExistingFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace render
