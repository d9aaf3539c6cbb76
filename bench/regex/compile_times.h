// The compile-time lines of vantello-bench's summary: how long each engine takes to turn the
// benchmark's patterns into something it can search with (the window compiles on every run, so
// this stays small), our engine against the others on the same patterns.
#pragma once

#include <string>
#include <vector>

#include "bench/regex/report.h"

namespace vantello::bench {

// Per engine (V8 left out: it compiles a RegExp at its first exec, which the search time holds):
// the median compile time over the workloads that our engine and every listed engine compiled,
// the median of ours / its time over those workloads, and its median over every workload it
// compiled. Prints nothing when our engine is not in the run.
void PrintCompileTimes(const std::vector<std::string>& engines,
                       const std::vector<WorkloadResult>& results);

}  // namespace vantello::bench
