/*
 * Forks a child that redirects its standard input and output and then becomes the measured
 * program, while the parent waits and turns what wait4 reports into a Peak. Only a failed fork
 * throws: a failed open, dup2 or exec in the child comes back as status 127.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "bench/match_stream/child_run.h"

namespace vantello::bench {

Peak RunChild(const std::vector<std::string>& args, const std::string& stdinPath) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = ::open(stdinPath.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        // _exit skips the stdio buffers copied from the parent, which exit would flush a second
        // time.
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(VANTELLO_MATCH_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VANTELLO_MATCH_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Filled by wait4 for this child, so earlier runs do not raise its peak.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Peak peak;
    peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // A child killed by signal 9 gives 137.
    peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return peak;
}

}  // namespace vantello::bench
