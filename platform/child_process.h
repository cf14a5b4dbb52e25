// Running another program and waiting for its verdict.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// Runs the program (an absolute path) with these arguments, never through a
// shell, and waits at most `limit` for it to end. The child inherits the
// environment and the standard streams, and starts with every signal at its
// default and none blocked, whatever this process set up. No pipe joins the
// two, so neither side can be killed by SIGPIPE. A child still running at
// the limit is killed, or left to itself when it has become root and cannot
// be; the wait ends either way. True only when it exited with status 0 in
// time.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                std::chrono::milliseconds limit);

// RunProgram, telling why it failed: the program's exit status when it
// exited in time, -1 when it could not be started, was killed by a signal or
// ran past the limit.
int RunProgramForExitStatus(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit);

} // namespace platform
