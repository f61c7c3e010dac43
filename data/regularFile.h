#pragma once

#include <string>

// Opens `path` read-only when it names a regular file, or a link to one: the descriptor (the
// caller closes it), or -1. A FIFO, device or folder is refused without blocking or reading.
int OpenRegularFile(const std::string& path);

// True when something of any kind is at `path`, links followed: a dangling link names nothing.
bool PathExists(const std::string& path);
