// The lines at the end of vantello-bench's output that check our engine's speed targets:
// - every workload of the first set (workloads.tsv) at least 1.0x the fastest peer (PCRE2-8-JIT,
//   PCRE2-16-JIT, RE2, V8) that gives the same answer (count and checksum) as ours;
// - no-match at least 0.8x the UTF-16 scan floor;
// - as a first step, the geometric mean of that ratio >= 1.0 over the first set other than
//   redos-cloudflare and everything-dotall, none under 0.5;
// - geometric mean >= 30x std::regex and at least the PCRE2 interpreter on every workload of the
//   first set; both ReDoS workloads >= 100 MB/s;
// - over the whole set (every table's rows), the geometric mean of that ratio >= 1.5, none under
//   0.5, with the rows under 1.0 and under 0.5 listed.
// Our own workloads (own_workloads.cpp) are shown in the table but kept out of every target.
#pragma once

#include <string>
#include <vector>

#include "bench/regex/report.h"

namespace vantello::bench {

void PrintTargets(const std::vector<std::string>& engines,
                  const std::vector<WorkloadResult>& results);

}  // namespace vantello::bench
