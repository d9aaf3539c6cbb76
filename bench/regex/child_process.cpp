/*
 * Forks, runs the body in the child and returns the raw wait status, which the caller decodes with
 * WIFEXITED and its relatives.
 */
#include "bench/regex/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantello::bench {

std::optional<int> RunInChild(const std::function<int()>& body) {
    // Text still buffered here would be copied by the fork and printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int rc = body();
        std::fflush(stdout);
        _exit(rc);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return wstatus;
}

}  // namespace vantello::bench
