// Runs one engine on one workload: compile, time FindAll, summarize.
//
// By default each run happens in a forked child process: an engine that recurses deeply
// (libstdc++'s std::regex) gets a big stack there, one that takes too long is killed at the
// timeout, and a crash is reported instead of ending the benchmark. The child starts from the
// parent's memory (haystacks already converted) and sends back a fixed-size record on a pipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/regex/peer.h"
#include "bench/regex/timing.h"
#include "bench/regex/workloads.h"

namespace vantello::bench {

struct Measurement {
    enum class Status { kOk, kUnsupported, kFailed, kTimeout, kCrash, kNotRun };
    Status status = Status::kNotRun;
    Tally tally;
    std::int64_t runs = 0;  // FindAll calls, the warm-up run included
    int samples = 0;        // timed samples behind the median
    double median_ns = 0;
    double compile_ns = 0;  // median of a few compilations
    std::string message;    // why the status is not kOk

    bool ok() const { return status == Status::kOk; }
};

const char* StatusText(Measurement::Status status);

struct RunSettings {
    TimingPolicy timing;
    int compile_samples = 5;
    bool isolate = true;               // run in a forked child
    std::int64_t timeout_ms = 30'000;  // child's wall-clock limit
    std::size_t child_stack_bytes = std::size_t{1} << 30;
};

Measurement RunOne(const Peer& peer, const PatternSpec& pattern, const Haystack& haystack,
                   const RunSettings& settings);

// One engine's measurements of one workload in several rounds, as one: the round with the
// middle time (the lower of the two middle ones for an even count), with the runs of all
// rounds; a round that did not succeed is reported instead.
Measurement MiddleRound(std::vector<Measurement> rounds);

}  // namespace vantello::bench
