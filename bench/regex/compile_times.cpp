// Compile-time lines of the regex benchmark (see compile_times.h).
#include "bench/regex/compile_times.h"

#include <cstdio>

#include "bench/regex/peer.h"
#include "bench/regex/result_lookup.h"
#include "bench/regex/timing.h"

namespace vantello::bench {

// Prints one row for each listed engine, comparing them on the workloads they all compiled, with a
// last column over the engine's own successes. An engine's index in `engines` is also its index in
// by_engine, so both must keep the same order. Nothing is printed when our engine did not take
// part.
void PrintCompileTimes(const std::vector<std::string>& engines,
                       const std::vector<WorkloadResult>& results) {
    const int ours = IndexOf(engines, kOurEngine);
    if (ours < 0) return;
    std::vector<std::size_t> listed;  // engine indexes, ours first
    listed.push_back(static_cast<std::size_t>(ours));
    for (std::size_t e = 0; e < engines.size(); ++e)
        if (static_cast<int>(e) != ours && engines[e] != "v8") listed.push_back(e);

    // The workloads every listed engine compiled (and searched without error).
    std::vector<const WorkloadResult*> common;
    // One failure drops the workload for all listed engines; otherwise their medians would cover
    // different sets.
    for (const auto& r : results) {
        bool all = true;
        for (std::size_t e : listed) all = all && r.by_engine[e].ok();
        if (all) common.push_back(&r);
    }
    std::printf(
        "\n== Compile time (median of each engine's compile times per workload; the medians below "
        "are over the %zu of %zu workloads that every engine listed compiled; V8 left out: it "
        "compiles at the first exec)\n",
        common.size(), results.size());
    std::printf("%-13s %14s %15s %22s\n", "engine", "median us", "ours / it",
                "median us, every row");
    for (std::size_t e : listed) {
        // The ratio column is the median of the ratios per workload, not the ratio of two medians.
        // With ours at 10, 10, 90 and the other at 20, 5, 30, the ratios are 0.5, 2 and 3, so it
        // shows 2, where the medians alone would give 10 / 20 = 0.5. A time of zero counts in the
        // median but gives no ratio.
        std::vector<double> times, ratios, every;
        for (const WorkloadResult* r : common) {
            const double t = r->by_engine[e].compile_ns;
            times.push_back(t);
            if (t > 0)
                ratios.push_back(r->by_engine[static_cast<std::size_t>(ours)].compile_ns / t);
        }
        for (const auto& r : results)
            if (r.by_engine[e].ok()) every.push_back(r.by_engine[e].compile_ns);
        char every_cell[64];
        // Nanoseconds become microseconds here, and the count in brackets shows how many workloads
        // the median rests on.
        std::snprintf(every_cell, sizeof every_cell, "%.1f (%zu)",
                      every.empty() ? 0.0 : Median(every) / 1000, every.size());
        std::printf("%-13s %14.1f %15s %22s\n", engines[e].c_str(),
                    times.empty() ? 0.0 : Median(times) / 1000,
                    ratios.empty() ? "-" : Ratio(Median(ratios)).c_str(), every_cell);
    }
}

}  // namespace vantello::bench
