// A case run in a forked child process, so that its peak resident set size, a crash or a runaway
// allocation stays its own (the memory and adversarial measurements run each case this way).
#pragma once

#include <functional>
#include <optional>

namespace vantello::bench {

// Runs `body` in a child (its return value is the child's exit status, stdout flushed before
// the exit) and waits for it. The wait status, or nullopt when the fork failed.
std::optional<int> RunInChild(const std::function<int()>& body);

}  // namespace vantello::bench
