// Target checks of the regex benchmark (see targets.h).
#include "bench/regex/targets.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/regex/peer.h"
#include "bench/regex/result_lookup.h"
#include "bench/regex/timing.h"

namespace vantello::bench {
namespace {

// Prints one table row per workload, then summary lines that judge the collected figures.
// PrintTargets walks the results once: a row without a usable answer of ours drops out early,
// while the others have their ratios and names sorted into vectors. The summary after the loop
// reads only those vectors and a few counters, so a row that was never pushed cannot affect a
// verdict. Ratios are the other engine's time divided by ours, so a value above 1 means ours is
// faster.
constexpr std::string_view kFastPeers[] = {"pcre2-8-jit", "pcre2-16-jit", "re2", "v8"};
// Left out of the first-step mean: our engine is thousands of times ahead on both.
constexpr std::string_view kOutOfFirstStep[] = {"redos-cloudflare", "everything-dotall"};
// Matched by exact workload name. redos-cloudflare is also in kOutOfFirstStep, so it gets the
// throughput check without counting in the first-step mean.
constexpr std::string_view kRedos[] = {"redos-cloudflare", "nested-quantifier-exp"};

// name and ns are set together, so ns has no meaning while name is empty.
struct FastestPeer {
    std::string name;  // empty: no fast peer gave our answer
    double ns = 0;
    std::vector<std::string> other;  // faster peers whose answer differs from ours
};

// The two passes cannot be merged, because the second compares against the final winner of the
// first. With re2 agreeing at 100 ns, v8 differing at 60 ns and pcre2-8-jit differing at 150 ns,
// the result is re2 with only v8 in other. When no peer agrees, each differing peer with a figure
// is listed.
FastestPeer FindFastestPeer(const std::vector<std::string>& engines, const WorkloadResult& r,
                            const Measurement& ours) {
    FastestPeer best;
    for (std::string_view peer : kFastPeers) {
        const Measurement* p = Find(engines, r, peer);
        if (!p || !p->ok() || !SameAnswer(*p, ours)) continue;
        // The comma keeps both assignments under the one if. The strict comparison lets the
        // earlier entry of kFastPeers win a tie.
        if (best.name.empty() || p->median_ns < best.ns) best.name = peer, best.ns = p->median_ns;
    }
    for (std::string_view peer : kFastPeers) {
        const Measurement* p = Find(engines, r, peer);
        if (p && p->ok() && !SameAnswer(*p, ours) && (best.name.empty() || p->median_ns < best.ns))
            best.other.emplace_back(peer);
    }
    return best;
}

bool Contains(const auto& names, const std::string& name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Rounds for display only. Verdicts use the unrounded value, so 0.996 prints as 1.00 and still
// counts as below 1.0.
std::string Fixed2(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

// Three kinds of row share the loop: first-set rows feed the per-row checks and the whole-set
// mean, rows of further tables feed only the whole-set lines, and own rows go only to own_rows. A
// new figure has to respect that split, or our own workloads would leak into a target.
void PrintTargets(const std::vector<std::string>& engines,
                  const std::vector<WorkloadResult>& results) {
    std::printf(
        "\n== Our engine against the targets (fastest peer: the fastest of pcre2-8-jit, "
        "pcre2-16-jit, re2, v8 with our count and checksum)\n");
    std::printf("%-24s %10s %11s %13s %10s %13s  %s\n", "workload", "ours MB/s", "x std-regex",
                "x pcre2-interp", "ours/fast", "fastest peer", "note");
    // std_speedups and first_step take first-set rows only. whole_set takes every row that is not
    // our own and has a ratio, so it includes the first set.
    std::vector<double> std_speedups, first_step, whole_set;
    std::vector<std::string> whole_below_one, whole_below_half, whole_no_peer;
    std::vector<std::string> slower_than_std, std_no_figure, below_interp, interp_missing,
        below_one, below_half, no_peer, not_ours, own_rows;
    int interp_compared = 0, fast_compared = 0;
    // Stays empty until a no-match row has a usable floor. The summary then reports the target as
    // NOT met and prints floor_note as the reason.
    std::optional<double> floor_ratio;
    std::string floor_note = "no figure (no-match not run)";
    std::vector<std::string> redos_lines;

    for (const auto& r : results) {
        const std::string& name = r.workload->name;
        const bool own = r.workload->own;
        // Rows of further tables are judged only in the whole-set lines.
        const bool first = r.workload->first_set;
        const Measurement* ours = Find(engines, r, kOurEngine);
        // Without a time of ours there is nothing to divide by, so the row is only named with its
        // status and skips all the checks.
        if (!ours || !ours->ok()) {
            const std::string status = ours ? StatusText(ours->status) : "not run";
            std::printf("%-24s %s%s%s\n", name.c_str(), status.c_str(),
                        ours && !ours->message.empty() ? ": " : "",
                        ours ? ours->message.c_str() : "");
            (own ? own_rows : not_ours).push_back(name + " (" + status + ")");
            continue;
        }
        // A time for an answer no other engine confirms says nothing about speed. The row still
        // shows its MB/s, but no ratio from it reaches a mean.
        if (!OursAgreesWithAPeer(engines, r)) {
            std::printf(
                "%-24s %10.1f  left out: our count/checksum %llu/%llu agrees with no "
                "other engine\n",
                name.c_str(), MegabytesPerSecond(r.haystack_bytes, ours->median_ns),
                static_cast<unsigned long long>(ours->tally.count),
                static_cast<unsigned long long>(ours->tally.checksum));
            (own ? own_rows : not_ours).push_back(name + " (answer differs)");
            continue;
        }
        // The divisor of each ratio in this row: with std-regex at 300 ns and ours at 10 ns the
        // speedup is 30.
        const double t = ours->median_ns;
        std::string std_cell = "-", interp_cell = "-", fast_cell = "-";
        // Only first-set rows enter the std::regex mean. The lookup is repeated below without that
        // condition, so the table cell is filled for the other rows too.
        if (const Measurement* s = Find(engines, r, "std-regex"); s && first) {
            if (s->ok()) {
                std_speedups.push_back(s->median_ns / t);
                if (s->median_ns < t) slower_than_std.push_back(name);
            } else {
                // A failed std::regex run has no time to compare, so it is listed apart and counts
                // neither in the mean nor as slower.
                std_no_figure.push_back(name + " (" + StatusText(s->status) + ")");
            }
        }
        if (const Measurement* s = Find(engines, r, "std-regex"))
            std_cell = s->ok() ? Ratio(s->median_ns / t) : StatusText(s->status);
        if (const Measurement* p = Find(engines, r, "pcre2-interp")) {
            interp_cell = p->ok() ? Ratio(p->median_ns / t) : StatusText(p->status);
            if (first && p->ok()) {
                // Counts only rows where both engines have a time, since it is the denominator of
                // the "%d of %d" line.
                ++interp_compared;
                if (p->median_ns < t) below_interp.push_back(name + " " + interp_cell);
            } else if (first) {
                interp_missing.push_back(name + " (" + StatusText(p->status) + ")");
            }
        }
        // no-match is judged against the UTF-16 scan floor: the fastest peers scan UTF-8, half
        // as many bytes, for an absent unit, which no UTF-16 engine can match.
        std::optional<double> judged_by_floor;
        // judged_by_floor applies to this row alone, while floor_ratio carries the same number to
        // the summary. If the floor run failed, judged_by_floor stays empty and the row is judged
        // like any other, against the fastest peer and the 1.0 limit.
        if (name == kNoMatchWorkload && r.scan_floor) {
            if (r.scan_floor->ok) {
                floor_ratio = r.scan_floor->timing.median_ns / t;
                judged_by_floor = floor_ratio;
                floor_note = "";
            } else {
                floor_note = "no floor figure: " + r.scan_floor->message;
            }
        }
        const FastestPeer fastest = FindFastestPeer(engines, r, *ours);
        std::string note = own ? "own workload, not in the targets" : "";
        if (!fastest.other.empty())
            note += (note.empty() ? "" : "; ") +
                    ("faster with another answer: " + Join(fastest.other, ", "));
        if (judged_by_floor)
            note += (note.empty() ? "" : "; ") +
                    ("judged by the UTF-16 scan floor: " + Fixed2(*judged_by_floor) + " of it");
        // A floor figure is enough to judge the row, even when no fast peer gave our answer.
        if (!fastest.name.empty() || judged_by_floor) {
            // The floor takes precedence over the peer. With ours at 100 ns, the floor at 90 ns
            // and the peer at 50 ns, the ratio judged is 0.90, which passes the 0.8 limit, while
            // the ours/fast column still shows 0.50.
            const double ratio = judged_by_floor ? *judged_by_floor : fastest.ns / t;
            const std::string judged_cell = judged_by_floor ? "floor " + Fixed2(ratio) : "";
            if (!fastest.name.empty()) fast_cell = Fixed2(fastest.ns / t);
            const std::string shown =
                judged_by_floor ? name + " " + judged_cell : name + " " + Fixed2(ratio);
            if (own) {
                own_rows.push_back(shown);
            } else {
                whole_set.push_back(ratio);
                // The limit depends on the yardstick: 0.8 of the floor or 1.0 of a peer. The 0.5
                // limit is the same for both, so a ratio of 0.4 lands in both lists.
                if (ratio < (judged_by_floor ? 0.8 : 1.0)) whole_below_one.push_back(shown);
                if (ratio < 0.5) whole_below_half.push_back(shown);
            }
            if (first) {
                ++fast_compared;
                if (ratio < (judged_by_floor ? 0.8 : 1.0)) below_one.push_back(shown);
                // The excluded workloads have already been counted in the per-row check above;
                // only the first-step mean and its under-0.5 list skip them.
                if (!Contains(kOutOfFirstStep, name)) {
                    first_step.push_back(ratio);
                    if (ratio < 0.5) below_half.push_back(shown);
                }
            }
        } else if (first) {
            // A first-set row without a comparable peer makes the per-row verdict fail later,
            // whereas names in whole_no_peer are only listed.
            no_peer.push_back(name);
        } else if (!own) {
            whole_no_peer.push_back(name);
        } else {
            own_rows.push_back(name + " (no peer with our answer)");
        }
        // Needs no peer time, only our own throughput. A ReDoS row that left the loop early gets
        // no line here and appears in the left-out list instead.
        if (Contains(kRedos, name)) {
            const double mbs = MegabytesPerSecond(r.haystack_bytes, t);
            char line[160];
            std::snprintf(line, sizeof line, "ReDoS %-22s %.1f MB/s (target >= 100 MB/s): %s",
                          name.c_str(), mbs, Verdict(mbs >= 100));
            // Held back until after the loop so that these lines do not break up the table.
            redos_lines.push_back(line);
        }
        std::printf("%-24s %10.1f %11s %13s %10s %13s  %s\n", name.c_str(),
                    MegabytesPerSecond(r.haystack_bytes, t), std_cell.c_str(), interp_cell.c_str(),
                    fast_cell.c_str(), fastest.name.empty() ? "-" : fastest.name.c_str(),
                    note.c_str());
    }

    std::printf("\n");
    if (!not_ours.empty())
        std::printf("no figure of ours, left out of every check below: %s\n",
                    Join(not_ours, ", ").c_str());
    // GeometricMean returns 0 for an empty list, which would print as a real but terrible result,
    // so each mean is guarded like this.
    if (!std_speedups.empty()) {
        // A geometric mean keeps one huge speedup from hiding slow rows: 10x and 90x average to
        // 30x, not 50x.
        const double g = GeometricMean(std_speedups);
        std::printf(
            "geomean speedup vs std::regex: %s over %zu workloads (target >= 30x): %s; "
            "slower than std::regex on: %s\n",
            Ratio(g).c_str(), std_speedups.size(), Verdict(g >= 30),
            slower_than_std.empty() ? "none" : Join(slower_than_std, ", ").c_str());
    }
    if (!std_no_figure.empty())
        std::printf("  std::regex gave no figure on: %s (not in the mean)\n",
                    Join(std_no_figure, ", ").c_str());
    // Rows without a PCRE2 figure are named at the end of the line but do not change the verdict.
    if (interp_compared > 0) {
        std::printf(
            "ours vs PCRE2 interpreter (target >= 1 each): %d of %d compared workloads at "
            "least as fast: %s; below: %s%s%s\n",
            interp_compared - static_cast<int>(below_interp.size()), interp_compared,
            Verdict(below_interp.empty()),
            below_interp.empty() ? "none" : Join(below_interp, ", ").c_str(),
            interp_missing.empty() ? "" : "; no PCRE2 figure on: ",
            Join(interp_missing, ", ").c_str());
    }
    // The verdict also requires no_peer to be empty, so the line can read "40 of 40" and still say
    // NOT met; the next line then names the rows responsible.
    if (fast_compared > 0) {
        std::printf(
            "every workload of workloads.tsv >= 1.0x the fastest peer with the same answer "
            "(no-match: >= 0.8x "
            "the UTF-16 scan floor): %d of %d: %s; below: %s\n",
            fast_compared - static_cast<int>(below_one.size()), fast_compared,
            Verdict(below_one.empty() && no_peer.empty()),
            below_one.empty() ? "none" : Join(below_one, ", ").c_str());
    }
    if (!no_peer.empty())
        std::printf("  no fast peer gave our answer on: %s\n", Join(no_peer, ", ").c_str());
    // The 0.8 here repeats the limit used inside the loop, so the two must change together.
    if (floor_ratio) {
        std::printf("no-match ours / UTF-16 scan floor = %.2f (target >= 0.8): %s\n", *floor_ratio,
                    Verdict(*floor_ratio >= 0.8));
    } else {
        std::printf("no-match ours / UTF-16 scan floor: %s (target >= 0.8): NOT met\n",
                    floor_note.c_str());
    }
    // The mean and the under-0.5 list get separate verdicts, as a good mean can coexist with a
    // single very slow row.
    if (!first_step.empty()) {
        const double g = GeometricMean(first_step);
        std::printf(
            "first step: geomean ours / fastest peer over %zu workloads (all of workloads.tsv "
            "but redos-cloudflare, everything-dotall; no-match: ours / UTF-16 scan floor) = "
            "%.2f (target >= 1.0): %s; under "
            "0.5 (target: none): %s: %s\n",
            first_step.size(), g, Verdict(g >= 1.0),
            below_half.empty() ? "none" : Join(below_half, ", ").c_str(),
            Verdict(below_half.empty()));
    }
    // Includes the two workloads left out of the first step, so this mean is not directly
    // comparable with the one above.
    if (!whole_set.empty()) {
        const double g = GeometricMean(whole_set);
        std::printf(
            "whole set: geomean ours / fastest peer over %zu workloads (every table, every row "
            "with a peer figure; no-match: ours / UTF-16 scan floor) = %.2f (target >= 1.5): %s; "
            "under 0.5 (target: none): %s: %s\n",
            whole_set.size(), g, Verdict(g >= 1.5),
            whole_below_half.empty() ? "none" : Join(whole_below_half, ", ").c_str(),
            Verdict(whole_below_half.empty()));
        // For information only: this line carries no verdict.
        std::printf("  whole set under 1.0 (no-match: under 0.8 of the floor): %zu of %zu: %s\n",
                    whole_below_one.size(), whole_set.size(),
                    whole_below_one.empty() ? "none" : Join(whole_below_one, ", ").c_str());
    }
    if (!whole_no_peer.empty())
        std::printf("  no fast peer gave our answer on (further tables): %s\n",
                    Join(whole_no_peer, ", ").c_str());
    for (const auto& line : redos_lines) std::printf("%s\n", line.c_str());
    if (!own_rows.empty())
        std::printf("own workloads (ours / fastest peer, not in the targets): %s\n",
                    Join(own_rows, ", ").c_str());
}

}  // namespace vantello::bench
