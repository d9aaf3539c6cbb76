// Printing the regex benchmark's results (see report.h).
#include "bench/regex/report.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "bench/regex/peer.h"
#include "bench/regex/timing.h"

namespace vantello::bench {

double MegabytesPerSecond(std::size_t bytes, double ns) {
    return ns > 0 ? static_cast<double>(bytes) * 1e3 / ns : 0;
}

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

// Index of an engine by name, or -1.
int IndexOf(const std::vector<std::string>& engines, std::string_view name) {
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (engines[i] == name) return static_cast<int>(i);
    }
    return -1;
}

const Measurement* Find(const std::vector<std::string>& engines, const WorkloadResult& r,
                        std::string_view name) {
    const int i = IndexOf(engines, name);
    return i < 0 ? nullptr : &r.by_engine[static_cast<std::size_t>(i)];
}

// The engine whose counts the others are checked against: ours when it ran, else the first that
// did.
const Measurement* Reference(const std::vector<std::string>& engines, const WorkloadResult& r,
                             std::string* name) {
    const Measurement* ours = Find(engines, r, kOurEngine);
    if (ours && ours->ok()) {
        *name = std::string(kOurEngine);
        return ours;
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (r.by_engine[i].ok()) {
            *name = engines[i];
            return &r.by_engine[i];
        }
    }
    return nullptr;
}

// False when our engine ran and every other engine that ran disagrees with its count or checksum:
// then our figure is for a wrong answer and stays out of the target checks.
bool OursAgreesWithAPeer(const std::vector<std::string>& engines, const WorkloadResult& r) {
    const Measurement* ours = Find(engines, r, kOurEngine);
    if (!ours || !ours->ok()) return true;
    bool any_peer = false;
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Measurement& m = r.by_engine[i];
        if (&m == ours || !m.ok()) continue;
        any_peer = true;
        if (m.tally.count == ours->tally.count && m.tally.checksum == ours->tally.checksum)
            return true;
    }
    return !any_peer;
}

double BestTime(const WorkloadResult& r) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& m : r.by_engine) {
        if (m.ok()) best = std::min(best, m.median_ns);
    }
    return best;
}

std::string Ratio(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer,
                  value >= 100  ? "%.0fx"
                  : value >= 10 ? "%.1fx"
                                : "%.2fx",
                  value);
    return buffer;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

}  // namespace

void PrintWorkloadBlock(const std::vector<std::string>& engines, const WorkloadResult& r) {
    const Workload& w = *r.workload;
    std::printf("\n== %s  (flags %s, %s, %zu bytes)\n", w.name.c_str(), FlagsText(w.flags).c_str(),
                w.haystack_path.c_str(), r.haystack_bytes);
    std::printf("   %-13s %9s %10s %11s %10s %9s %8s  %s\n", "engine", "matches", "checksum",
                "median", "MB/s", "vs best", "runs", "note");
    std::string ref_name;
    const Measurement* ref = Reference(engines, r, &ref_name);
    const double best = BestTime(r);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Measurement& m = r.by_engine[i];
        if (!m.ok()) {
            std::printf("   %-13s %s%s%s\n", engines[i].c_str(), StatusText(m.status),
                        m.message.empty() ? "" : ": ", m.message.c_str());
            continue;
        }
        std::vector<std::string> notes;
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
    if (!OursAgreesWithAPeer(engines, r)) {
        std::printf(
            "   !! %s's count/checksum agrees with no other engine: its figure is left out of the "
            "target checks\n",
            std::string(kOurEngine).c_str());
    }
    std::fflush(stdout);
}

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
    std::vector<std::string> differences;
    for (const auto& r : results) {
        std::string ref_name;
        const Measurement* ref = Reference(engines, r, &ref_name);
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
    std::printf(" (count/checksum): %s\n", differences.empty() ? "none" : "");
    for (const auto& d : differences) std::printf("   %s\n", d.c_str());

    if (!have_ours) {
        std::printf(
            "\n== Targets: our engine is not in this run (not built in or not selected); nothing "
            "to check.\n");
        return;
    }

    std::printf("\n== Our engine against the targets\n");
    std::printf("%-24s %10s %11s %13s %11s %15s\n", "workload", "ours MB/s", "x std-regex",
                "x pcre2-interp", "ours/fast", "fastest of");
    std::vector<double> std_speedups, fast_ratios;
    std::vector<std::string> disagreeing, std_no_figure, slower_than_std, below_interp,
        interp_missing, below_02, fast_missing;
    int interp_compared = 0;
    double min_fast = std::numeric_limits<double>::infinity();
    std::string min_fast_name;
    for (const auto& r : results) {
        const Measurement* ours = Find(engines, r, kOurEngine);
        const std::string& name = r.workload->name;
        if (!ours || !ours->ok()) {
            std::printf("%-24s %s%s%s\n", name.c_str(), ours ? StatusText(ours->status) : "not run",
                        ours && !ours->message.empty() ? ": " : "",
                        ours ? ours->message.c_str() : "");
            continue;
        }
        if (!OursAgreesWithAPeer(engines, r)) {
            std::printf(
                "%-24s %10.1f  left out: our count/checksum %llu/%llu agrees with no other "
                "engine\n",
                name.c_str(), MegabytesPerSecond(r.haystack_bytes, ours->median_ns),
                static_cast<unsigned long long>(ours->tally.count),
                static_cast<unsigned long long>(ours->tally.checksum));
            disagreeing.push_back(name);
            continue;
        }
        const double t = ours->median_ns;
        std::string std_cell = "-", interp_cell = "-", fast_cell = "-", fast_of = "-";
        if (const Measurement* s = Find(engines, r, "std-regex")) {
            if (s->ok()) {
                std_speedups.push_back(s->median_ns / t);
                std_cell = Ratio(s->median_ns / t);
                if (s->median_ns < t) slower_than_std.push_back(name);
            } else {
                std_cell = StatusText(s->status);
                std_no_figure.push_back(name + " (" + std_cell + ")");
            }
        }
        if (const Measurement* p = Find(engines, r, "pcre2-interp")) {
            if (p->ok()) {
                ++interp_compared;
                interp_cell = Ratio(p->median_ns / t);
                if (p->median_ns < t) below_interp.push_back(name + " " + Ratio(p->median_ns / t));
            } else {
                interp_cell = StatusText(p->status);
                interp_missing.push_back(name + " (" + StatusText(p->status) + ")");
            }
        }
        std::optional<double> fastest;
        for (std::string_view peer : {"pcre2-jit", "re2"}) {
            const Measurement* p = Find(engines, r, peer);
            if (p && p->ok() && (!fastest || p->median_ns < *fastest)) {
                fastest = p->median_ns;
                fast_of = std::string(peer);
            }
        }
        if (fastest) {
            const double ratio = *fastest / t;
            fast_ratios.push_back(ratio);
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", ratio);
            fast_cell = buffer;
            if (ratio < 0.2) below_02.push_back(name + " " + fast_cell);
            if (ratio < min_fast) min_fast = ratio, min_fast_name = name;
        } else {
            fast_missing.push_back(name);
        }
        std::printf("%-24s %10.1f %11s %13s %11s %15s\n", name.c_str(),
                    MegabytesPerSecond(r.haystack_bytes, t), std_cell.c_str(), interp_cell.c_str(),
                    fast_cell.c_str(), fast_of.c_str());
    }

    std::printf("\n");
    if (!disagreeing.empty()) {
        std::printf("left out of every check below (our answer agrees with no other engine): %s\n",
                    Join(disagreeing, ", ").c_str());
    }
    if (!std_speedups.empty()) {
        const double g = GeometricMean(std_speedups);
        std::printf(
            "geomean speedup vs std::regex: %s over %zu workloads (target >= 30x): %s; slower than "
            "std::regex on: %s\n",
            Ratio(g).c_str(), std_speedups.size(), g >= 30 ? "met" : "NOT met",
            slower_than_std.empty() ? "none" : Join(slower_than_std, ", ").c_str());
    } else {
        std::printf("geomean speedup vs std::regex: no workload with both figures\n");
    }
    if (!std_no_figure.empty()) {
        std::printf("  std::regex gave no figure on: %s (not in the mean)\n",
                    Join(std_no_figure, ", ").c_str());
    }
    if (interp_compared > 0) {
        std::printf(
            "ours vs PCRE2 interpreter (target >= 1 each): %d of %d compared workloads at least as "
            "fast; below: %s%s%s\n",
            interp_compared - static_cast<int>(below_interp.size()), interp_compared,
            below_interp.empty() ? "none" : Join(below_interp, ", ").c_str(),
            interp_missing.empty() ? "" : "; no PCRE2 figure on: ",
            Join(interp_missing, ", ").c_str());
    }
    if (!fast_ratios.empty()) {
        const double g = GeometricMean(fast_ratios);
        std::printf(
            "geomean ours / fastest of PCRE2-JIT and RE2: %.2f over %zu workloads (target >= 0.5): "
            "%s; "
            "minimum %.2f on %s; under 0.2: %s\n",
            g, fast_ratios.size(), g >= 0.5 ? "met" : "NOT met", min_fast, min_fast_name.c_str(),
            below_02.empty() ? "none" : Join(below_02, ", ").c_str());
    }
    for (const char* literal : {"lit-en", "lit-ru", "no-match"}) {
        for (const auto& r : results) {
            if (r.workload->name != literal) continue;
            const Measurement* ours = Find(engines, r, kOurEngine);
            std::optional<double> fastest;
            for (std::string_view peer : {"pcre2-jit", "re2"}) {
                const Measurement* p = Find(engines, r, peer);
                if (p && p->ok() && (!fastest || p->median_ns < *fastest)) fastest = p->median_ns;
            }
            if (ours && ours->ok() && fastest && OursAgreesWithAPeer(engines, r)) {
                const double ratio = *fastest / ours->median_ns;
                std::printf("  %-10s ours / fastest = %.2f (target >= 0.5): %s\n", literal, ratio,
                            ratio >= 0.5 ? "met" : "NOT met");
            }
        }
    }
    for (const char* redos : {"redos-cloudflare", "nested-quantifier-exp"}) {
        for (const auto& r : results) {
            if (r.workload->name != redos) continue;
            const Measurement* ours = Find(engines, r, kOurEngine);
            if (ours && ours->ok() && OursAgreesWithAPeer(engines, r)) {
                const double mbs = MegabytesPerSecond(r.haystack_bytes, ours->median_ns);
                std::printf("ReDoS %-22s %.1f MB/s (target >= 100 MB/s): %s\n", redos, mbs,
                            mbs >= 100 ? "met" : "NOT met");
            }
        }
    }
}

}  // namespace vantello::bench
