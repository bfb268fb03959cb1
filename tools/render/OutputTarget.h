// What an output name stands for. A regular file (or a name not yet taken) is
// written under a temporary name beside it and renamed into place; anything
// else that can take a stream of bytes (standard output as "-", a pipe, a
// character device such as /dev/null) is written straight through, never
// replaced. A name that is a symbolic link stands for the file it points to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace render {

struct OutputTarget {
    bool stream = false;  // written straight through rather than replaced
    // Where the bytes land: the file with every symbolic link followed, or
    // the stream's name ("-" for standard output).
    std::string path;
};

// Refuses, with `error` set, folders, block devices, sockets and links that
// lead nowhere.
std::optional<OutputTarget> findOutputTarget(const std::string& name, std::string& error);

// Opens a stream target for writing: standard output for "-", otherwise the
// pipe or device itself. Returns the descriptor, or -1 with `error` set.
int openStreamTarget(const OutputTarget& target, std::string& error);

// True when both names lead to one existing file, through symbolic and hard
// links alike.
bool sameExistingFile(const std::string& first, const std::string& second);

}  // namespace render
