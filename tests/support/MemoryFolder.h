// A memory file system (tmpfs) of a few megabytes in place of a folder, seen by one child
// process alone: where a full disk is made on purpose, without root and without touching the
// machine's own mounts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Returned when the system gives no private mount namespace to an ordinary user.
constexpr int kNoMemoryFolder = -2;

// Runs `body` in a child process in which `folder` (it must exist) is an empty tmpfs of `bytes`;
// the parent's view of the folder is untouched. The child's result: what `body` returned,
// -1 when a signal ended it or it ran longer than `timeoutSeconds` (and was killed, with its
// process group), kNoMemoryFolder when no such file system could be made.
int runOnMemoryFolder(const std::string& folder, size_t bytes, int timeoutSeconds, const std::function<int()>& body);

// Writes zeros into a new file of the folder until its file system has no room left: true
// when it ends full (ENOSPC).
bool fillFolder(const std::string& folder);
