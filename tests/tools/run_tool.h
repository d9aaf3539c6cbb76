// Runs the built vantello-match with given arguments and standard input, and collects what it
// printed and its exit status. Files stand in for pipes, so a large output cannot block it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool_test {

struct ToolRun {
    int exitStatus = -1;
    std::string out, err;
};

// How the child is set up beyond its arguments and input.
struct RunLimits {
    std::optional<std::string> stdoutPath;    // instead of a temporary file (e.g. /dev/full)
    std::optional<std::string> stdinPath;     // instead of the given input
    std::optional<rlim_t> addressSpaceBytes;  // RLIMIT_AS, as `ulimit -v` sets it
    std::optional<std::string> workingDirectory;
    bool stdinTerminal =
        false;  // standard input is a terminal (a pseudo-terminal) that types nothing
};

inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "vantello_match_" + std::to_string(::getpid()) + "_" + name;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the calling (child) process by vantello-match with `args`.
[[noreturn]] inline void ExecTool(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(VANTELLO_MATCH_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(VANTELLO_MATCH_PATH, argv.data());
    ::_exit(127);
}

inline int ExitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = {},
                       const RunLimits& limits = {}) {
    const std::string inPath = limits.stdinPath.value_or(TempPath("in"));
    const std::string outPath = limits.stdoutPath.value_or(TempPath("out"));
    const std::string errPath = TempPath("err");
    if (!limits.stdinPath) WriteFile(inPath, input);
    int terminal = -1;  // the pseudo-terminal's master side, kept open while the child runs
    std::string terminalPath;
    if (limits.stdinTerminal) {
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            throw std::runtime_error("no pseudo-terminal");
        terminalPath = ::ptsname(terminal);
    }
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const auto redirect = [](const std::string& path, int flags, int target) {
            const int fd = ::open(path.c_str(), flags, 0600);
            if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(127);
            ::close(fd);
        };
        redirect(limits.stdinTerminal ? terminalPath : inPath, O_RDONLY | O_NOCTTY, 0);
        redirect(outPath, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(errPath, O_WRONLY | O_CREAT | O_TRUNC, 2);
        if (limits.addressSpaceBytes) {
            const rlimit limit{*limits.addressSpaceBytes, *limits.addressSpaceBytes};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
        }
        if (limits.workingDirectory && ::chdir(limits.workingDirectory->c_str()) != 0) ::_exit(127);
        ExecTool(args);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (terminal >= 0) ::close(terminal);
    ToolRun run;
    run.exitStatus = ExitStatusOf(status);
    if (!limits.stdoutPath) run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    if (!limits.stdinPath) ::unlink(inPath.c_str());
    if (!limits.stdoutPath) ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

}  // namespace tool_test
