// One run of vantello-match in a child process of its own, with its time and peak memory: the
// POSIX form is child_run_posix.cpp (fork, exec, wait4), the Win32 form child_run_windows.cpp
// (CreateProcess, the process's peak working set); the build compiles one.
#pragma once

#include <string>
#include <vector>

namespace vantello::bench {

struct Peak {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;  // the exit status, or 128 + the signal that ended it
};

// Runs VANTELLO_MATCH_PATH with `args`, standard input from `stdinPath`, output discarded.
// Throws std::runtime_error when the child cannot be started.
Peak RunChild(const std::vector<std::string>& args, const std::string& stdinPath);

}  // namespace vantello::bench
