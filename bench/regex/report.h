// Printing the regex benchmark's results: one block per workload while the run goes on, then a
// summary table and (targets.cpp) the lines that check our engine's speed targets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/regex/runner.h"
#include "bench/regex/scan_floor.h"
#include "bench/regex/workloads.h"

namespace vantello::bench {

struct WorkloadResult {
    const Workload* workload = nullptr;
    std::size_t haystack_bytes = 0;
    std::vector<Measurement> by_engine;   // same order as the engine names
    std::optional<ScanFloor> scan_floor;  // measured on the no-match workload only
};

// The workload judged against the UTF-16 scan floor.
inline constexpr std::string_view kNoMatchWorkload = "no-match";

// MB/s as 10^6 bytes of the haystack file per second; every engine is measured against the same
// byte count whatever encoding it searches.
double MegabytesPerSecond(std::size_t bytes, double ns);
std::string FormatDuration(double ns);

void PrintWorkloadBlock(const std::vector<std::string>& engines, const WorkloadResult& result);
void PrintSummary(const std::vector<std::string>& engines,
                  const std::vector<WorkloadResult>& results);

}  // namespace vantello::bench
