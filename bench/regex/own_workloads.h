// Workloads of our own, beside the shared workloads.tsv: backreference patterns that blow up in
// a backtracker without memoisation, each on a text generated here (deterministically, so every
// run and every engine sees the same units). They show what later engine work does to them and
// are listed apart from the shared rows in the target checks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/regex/workloads.h"

namespace vantello::bench {

// The workloads, own = true, haystack_path naming a generated text ("generated-here/...").
std::vector<Workload> OwnWorkloads();

// The generated haystack for one of the paths above, or null for any other path.
std::unique_ptr<Haystack> MakeOwnHaystack(const std::string& path);

}  // namespace vantello::bench
