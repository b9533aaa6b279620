// A program started as a process of its own, its standard output read
// through a pipe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// Starts the program args[0] with args; output receives the read end of its
// standard output, which no later child inherits. -1 when it did not start.
pid_t SpawnWithOutput(const std::vector<std::string>& args, int& output);

// Reads from fd until a line is complete in text. False when the time is up
// (timeoutMs, -1 for none) or the output ended first.
bool ReadLine(int fd, std::string& text, int timeoutMs);

}  // namespace bench
