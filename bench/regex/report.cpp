// Printing the regex benchmark's results (see report.h).
#include "bench/regex/report.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "bench/regex/compile_times.h"
#include "bench/regex/peer.h"
#include "bench/regex/result_lookup.h"
#include "bench/regex/targets.h"
#include "bench/regex/timing.h"

namespace vantello::bench {

// Bytes per nanosecond times 1e3 is 10^6 bytes per second: 2,000,000 bytes in 4,000,000 ns give
// 500. A time of zero yields 0 instead of a division by zero.
double MegabytesPerSecond(std::size_t bytes, double ns) {
    return ns > 0 ? static_cast<double>(bytes) * 1e3 / ns : 0;
}

// The unit is picked from the unrounded value, each step being a factor of 1000: 850 prints as
// "850 ns", 1500 as "1.50 us" and 2,500,000 as "2.50 ms".
std::string FormatDuration(double ns) {
    char buffer[32];
    if (ns < 1e3) {
        std::snprintf(buffer, sizeof buffer, "%.0f ns", ns);
    } else if (ns < 1e6) {
        std::snprintf(buffer, sizeof buffer, "%.2f us", ns / 1e3);
    } else if (ns < 1e9) {
        std::snprintf(buffer, sizeof buffer, "%.2f ms", ns / 1e6);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2f s", ns / 1e9);
    }
    return buffer;
}

namespace {

// Fastest median among the engines that succeeded. Infinity is the neutral start for min and is
// what comes back when none did; the engine rows divide by the result only after their own ok()
// check, when it is finite.
double BestTime(const WorkloadResult& r) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& m : r.by_engine) {
        if (m.ok()) best = std::min(best, m.median_ns);
    }
    return best;
}

}  // namespace

// engines and r.by_engine are parallel: index i must mean the same engine in both, and by_engine
// needs at least as many entries as there are names. r.workload is dereferenced at once, so it
// must be set.
void PrintWorkloadBlock(const std::vector<std::string>& engines, const WorkloadResult& r) {
    const Workload& w = *r.workload;
    std::printf("\n== %s  (flags %s, %s, %zu bytes%s)\n", w.name.c_str(),
                FlagsText(w.flags).c_str(), w.haystack_path.c_str(), r.haystack_bytes,
                w.own ? ", our own workload" : "");
    // These column widths are repeated in the row formats below, for engines and for the scan
    // floor; change them together or the table loses its alignment.
    std::printf("   %-13s %9s %10s %11s %10s %9s %8s  %s\n", "engine", "matches", "checksum",
                "median", "MB/s", "vs best", "runs", "note");
    std::string ref_name;
    const Measurement* ref = Reference(engines, r, &ref_name);
    const double best = BestTime(r);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Measurement& m = r.by_engine[i];
        // An engine without a result still gets its row, with the status and message in place of
        // figures, since its median and tally mean nothing.
        if (!m.ok()) {
            std::printf("   %-13s %s%s%s\n", engines[i].c_str(), StatusText(m.status),
                        m.message.empty() ? "" : ": ", m.message.c_str());
            continue;
        }
        std::vector<std::string> notes;
        // Comparing addresses works because Reference returns a pointer into this same by_engine
        // vector; it keeps the reference from being checked against itself. A differing count
        // hides a differing checksum, as the second nearly always follows from the first.
        if (ref && &m != ref) {
            if (m.tally.count != ref->tally.count) {
                notes.push_back("COUNT DIFFERS from " + ref_name + " (" +
                                std::to_string(ref->tally.count) + ")");
            } else if (m.tally.checksum != ref->tally.checksum) {
                notes.push_back("CHECKSUM DIFFERS from " + ref_name + " (" +
                                std::to_string(ref->tally.checksum) + ")");
            }
        }
        std::printf(
            "   %-13s %9llu %10llu %11s %10.1f %9s %8lld  %s\n", engines[i].c_str(),
            static_cast<unsigned long long>(m.tally.count),
            static_cast<unsigned long long>(m.tally.checksum), FormatDuration(m.median_ns).c_str(),
            MegabytesPerSecond(r.haystack_bytes, m.median_ns), Ratio(m.median_ns / best).c_str(),
            static_cast<long long>(m.runs), Join(notes, "; ").c_str());
    }
    // The floor has no matches to count, hence the dashes. Its ratio uses the same best engine
    // time as the rows above, so 0.50x means the plain scan took half the time of the fastest
    // engine.
    if (r.scan_floor) {
        const ScanFloor& f = *r.scan_floor;
        if (f.ok) {
            std::printf("   %-13s %9s %10s %11s %10.1f %9s %8lld  %s\n", "utf16-scan", "-", "-",
                        FormatDuration(f.timing.median_ns).c_str(),
                        MegabytesPerSecond(r.haystack_bytes, f.timing.median_ns),
                        Ratio(f.timing.median_ns / best).c_str(),
                        static_cast<long long>(f.timing.runs),
                        "floor: vectorised scan for an absent unit, not a regex engine");
        } else {
            std::printf("   %-13s no figure: %s\n", "utf16-scan", f.message.c_str());
        }
    }
    if (!OursAgreesWithAPeer(engines, r)) {
        std::printf(
            "   !! %s's count/checksum agrees with no other engine: its figure is left out of the "
            "target checks\n",
            std::string(kOurEngine).c_str());
    }
    // Pushes the block out now, so that progress shows during a long run even when stdout is a
    // pipe or file and therefore fully buffered.
    std::fflush(stdout);
}

// Both tables here rely on each result's by_engine being in the order of engines. The target
// checks come last and are reached only when our engine is in the list.
void PrintSummary(const std::vector<std::string>& engines,
                  const std::vector<WorkloadResult>& results) {
    const bool have_ours = IndexOf(engines, kOurEngine) >= 0;

    // Per-workload table: each engine's MB/s.
    std::printf("\n== MB/s per workload (haystack file bytes / median time; - = no figure)\n");
    std::printf("%-24s", "workload");
    for (const auto& e : engines) std::printf(" %13s", e.c_str());
    std::printf("\n");
    for (const auto& r : results) {
        std::printf("%-24s", r.workload->name.c_str());
        // Columns follow by_engine order and must match the header printed from engines. A failed
        // engine prints its status in the same 13-character column.
        for (const auto& m : r.by_engine) {
            if (m.ok()) {
                std::printf(" %13.1f", MegabytesPerSecond(r.haystack_bytes, m.median_ns));
            } else {
                std::printf(" %13s", StatusText(m.status));
            }
        }
        std::printf("\n");
    }

    // Count differences, all in one place.
    std::printf("\n== Match counts that differ");
    // Differences are collected before any is printed, because the heading line itself has to say
    // "none" when the list is empty.
    std::vector<std::string> differences;
    for (const auto& r : results) {
        std::string ref_name;
        const Measurement* ref = Reference(engines, r, &ref_name);
        // No engine succeeded on this workload, so there is no answer to compare with.
        if (!ref) continue;
        for (std::size_t i = 0; i < engines.size(); ++i) {
            const Measurement& m = r.by_engine[i];
            if (!m.ok() || &m == ref) continue;
            if (m.tally.count != ref->tally.count || m.tally.checksum != ref->tally.checksum) {
                differences.push_back(
                    r.workload->name + ": " + engines[i] + " " + std::to_string(m.tally.count) +
                    "/" + std::to_string(m.tally.checksum) + " vs " + ref_name + " " +
                    std::to_string(ref->tally.count) + "/" + std::to_string(ref->tally.checksum));
            }
        }
    }
    // Completes the heading begun above without a newline.
    std::printf(" (count/checksum): %s\n", differences.empty() ? "none" : "");
    for (const auto& d : differences) std::printf("   %s\n", d.c_str());

    PrintCompileTimes(engines, results);

    // This tests whether our engine is in the list, not whether it succeeded: if it ran and
    // failed, PrintTargets is still called.
    if (!have_ours) {
        std::printf(
            "\n== Targets: our engine is not in this run (not built in or not selected); nothing "
            "to check.\n");
        return;
    }
    PrintTargets(engines, results);
}

}  // namespace vantello::bench
