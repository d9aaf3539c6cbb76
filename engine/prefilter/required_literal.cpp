#include "engine/prefilter/required_literal.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/check.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/prefilter.h"
#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

constexpr std::size_t kMaxLiteralLength = 16;
// Runs looked at: a pattern with more straight runs than this keeps its prefilter.
constexpr std::size_t kMaxRuns = 64;
// A window wider than this costs as much as this (the matcher reads on from its first candidate).
constexpr double kMaxWindowCost = 1000;
// Units left in a window past which the prefilter's scan, rather than a test per unit, finds the
// next possible start (its set-up costs about that much).
constexpr std::size_t kLeapAfter = 16;

struct Run {
    std::uint32_t pc;
    std::u16string literal;
    double occurrences;  // EstimatedOccurrences of the literal alone
};

// What the units before the literal allow, for a set of runs taken as the cut.
struct Prefix {
    std::uint32_t min_offset = 0;
    std::uint32_t max_offset = 0;
    CharClass before;
};

// Whether every path from the entry to Match enters one of `runs` (at its first instruction).
bool IsCut(const Program& program, const std::vector<const Run*>& runs) {
    std::vector<bool> cut(program.code.size(), false);
    for (const Run* run : runs) cut[run->pc] = true;
    return !ReachesMatchAvoiding(program, cut);
}

// Consuming instructions go on to pc + 1, the others along their epsilon edges.
template <typename Visit>
void ForEachSuccessor(const Program& program, std::uint32_t pc, Visit visit) {
    if (IsConsuming(program.code[pc].op))
        visit(pc + 1);
    else
        ForEachEpsilonSuccessor(program, pc, visit);
}

// The offsets of the runs from the match's start and the units before them; false when no run
// is reachable (cannot happen for a cut, whose runs every match enters).
bool PrefixOf(const Program& program, const std::vector<const Run*>& runs, Prefix& out) {
    const std::size_t n = program.code.size();
    std::vector<bool> in_cut(n, false);
    for (const Run* run : runs) in_cut[run->pc] = true;
    // Shortest: a 0-1 breadth-first search, consuming instructions costing one unit.
    std::vector<std::uint32_t> dist(n, Program::kNone);
    std::deque<std::uint32_t> queue{0};
    dist[0] = 0;
    std::vector<UnitRange> units;
    std::uint32_t shortest = Program::kNone;
    std::vector<bool> region(n, false);  // reached from the entry without entering the cut
    while (!queue.empty()) {
        const std::uint32_t pc = queue.front();
        queue.pop_front();
        if (in_cut[pc]) {
            shortest = std::min(shortest, dist[pc]);
            continue;
        }
        if (region[pc]) continue;
        region[pc] = true;
        const Inst& in = program.code[pc];
        const std::uint32_t cost = IsConsuming(in.op) ? 1 : 0;
        if (cost) {
            const CharClass accepted = AcceptedUnits(program, in);
            units.insert(units.end(), accepted.ranges().begin(), accepted.ranges().end());
        }
        ForEachSuccessor(program, pc, [&](std::uint32_t next) {
            if (dist[pc] + cost < dist[next]) {
                dist[next] = dist[pc] + cost;
                if (cost == 0)
                    queue.push_front(next);
                else
                    queue.push_back(next);
            }
        });
    }
    if (shortest == Program::kNone) return false;
    out.min_offset = shortest;
    out.before = CharClass(std::move(units));

    // Longest: units consumed from each instruction of the region to the cut, by a depth-first
    // walk in post-order; a cycle in the region makes it unbounded.
    constexpr std::int64_t kNoPath = -1, kUnvisited = -2, kOnStack = -3;
    std::vector<std::int64_t> longest(n, kUnvisited);
    std::vector<std::pair<std::uint32_t, bool>> stack{{0, false}};
    while (!stack.empty()) {
        const auto [pc, expanded] = stack.back();
        stack.pop_back();
        if (in_cut[pc]) {
            longest[pc] = 0;
            continue;
        }
        if (!expanded) {
            if (longest[pc] == kOnStack) {
                out.max_offset = RequiredLiteral::kUnbounded;
                return true;
            }
            if (longest[pc] != kUnvisited) continue;
            longest[pc] = kOnStack;
            stack.push_back({pc, true});
            bool cycle = false;
            ForEachSuccessor(program, pc, [&](std::uint32_t next) {
                if (longest[next] == kOnStack) cycle = true;
                if (longest[next] == kUnvisited || in_cut[next]) stack.push_back({next, false});
            });
            if (cycle) {
                out.max_offset = RequiredLiteral::kUnbounded;
                return true;
            }
            continue;
        }
        const std::int64_t cost = IsConsuming(program.code[pc].op) ? 1 : 0;
        std::int64_t best = kNoPath;
        ForEachSuccessor(program, pc, [&](std::uint32_t next) {
            if (longest[next] >= 0) best = std::max(best, longest[next] + cost);
        });
        longest[pc] = best;
    }
    if (longest[0] < 0) return false;
    out.max_offset = longest[0] >= std::int64_t(RequiredLiteral::kUnbounded)
                         ? RequiredLiteral::kUnbounded
                         : std::uint32_t(longest[0]);
    return true;
}

// The expected length of a run of `units` in prose, from how often they occur.
double RunLength(const CharClass& units) {
    double frequency = 0;
    for (const UnitRange& r : units.ranges())
        for (std::uint32_t u = r.first; u <= r.second && frequency < 10'000; ++u)
            frequency += UnitFrequency(char16_t(u));
    const double p = std::min(frequency / 10'000, 0.999);
    return p / (1 - p);
}

}  // namespace

double EstimatedOccurrences(const std::vector<std::u16string>& literals) {
    double total = 0;
    for (const std::u16string& literal : literals) {
        // The two rarest units, taken as independent: the substring searches test those.
        double rarest[2] = {1, 1};
        for (const char16_t u : literal) {
            const double p = (UnitFrequency(u) + 1) / 10'000.0;
            if (p < rarest[0]) {
                rarest[1] = rarest[0];
                rarest[0] = p;
            } else if (p < rarest[1]) {
                rarest[1] = p;
            }
        }
        total += 10'000 * rarest[0] * rarest[1];
    }
    return total;
}

std::shared_ptr<const RequiredLiteral> RequiredLiteral::For(const Program& program) {
    if (program.code.empty() || program.has_backrefs || program.has_lookahead ||
        program.has_counters() || program.facts.anchored_start)
        return nullptr;
    std::vector<Run> runs;
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        if (program.code[pc].op != Opcode::kChar ||
            (pc > 0 && program.code[pc - 1].op == Opcode::kChar))
            continue;
        if (runs.size() == kMaxRuns) return nullptr;
        Run run{pc, {}, 0};
        for (std::uint32_t at = pc;
             program.code[at].op == Opcode::kChar && run.literal.size() < kMaxLiteralLength; ++at)
            run.literal.push_back(char16_t(program.code[at].a));
        run.occurrences = EstimatedOccurrences({run.literal});
        runs.push_back(std::move(run));
    }
    if (runs.empty()) return nullptr;
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.occurrences < b.occurrences; });

    // The cuts worth weighing: each run alone, and the set of all runs thinned out (the most
    // frequent first) while it stays a cut.
    std::vector<std::vector<const Run*>> cuts;
    for (const Run& run : runs)
        if (IsCut(program, {&run})) cuts.push_back({&run});
    std::vector<const Run*> all;
    for (const Run& run : runs) all.push_back(&run);
    if (cuts.empty() && IsCut(program, all)) {
        for (std::size_t i = all.size(); i-- > 0;) {
            std::vector<const Run*> fewer = all;
            fewer.erase(fewer.begin() + std::ptrdiff_t(i));
            if (!fewer.empty() && IsCut(program, fewer)) all = std::move(fewer);
        }
        const bool searchable =
            all.size() <= kMaxLiterals && std::all_of(all.begin(), all.end(), [](const Run* r) {
                return r->literal.size() >= LiteralSet::kMinLength;
            });
        if (searchable) cuts.push_back(all);
    }

    std::shared_ptr<RequiredLiteral> best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (const std::vector<const Run*>& cut : cuts) {
        Prefix prefix;
        if (!PrefixOf(program, cut, prefix) || prefix.max_offset == 0) continue;
        double occurrences = 0;
        for (const Run* run : cut) occurrences += run->occurrences;
        const double window =
            prefix.max_offset == kUnbounded
                ? std::min(kMaxWindowCost, 1 + RunLength(prefix.before))
                : std::min(kMaxWindowCost, double(prefix.max_offset - prefix.min_offset + 1));
        const double cost = occurrences * window;
        if (cost >= best_cost) continue;
        best_cost = cost;
        best = std::make_shared<RequiredLiteral>();
        for (const Run* run : cut) best->literals_.push_back(run->literal);
        best->min_offset_ = prefix.min_offset;
        best->max_offset_ = prefix.max_offset;
        best->before_ = std::move(prefix.before);
        best->cost_ = std::uint32_t(std::min(cost, 1e9));
    }
    if (best && best->literals_.size() > 1) {
        best->set_ = LiteralSet::Build(best->literals_);
        if (!best->set_) return nullptr;
    }
    return best;
}

RequiredLiteral::Scan::Scan(const RequiredLiteral& filter, const LiteralFacts& facts,
                            const Prefilter& starts, std::u16string_view subject,
                            std::size_t min_gap)
    : filter_(filter), facts_(facts), starts_(starts), subject_(subject), min_gap_(min_gap) {}

std::size_t RequiredLiteral::Scan::NextCandidate(std::size_t from) const {
    if (given_up_) return starts_.NextCandidate(from);
    const std::size_t at = Candidate(from);
    if (min_gap_ == 0 || at == kNotFound) return at;
    if (sample_count_ == 0 || at < sample_start_) {
        sample_start_ = at;
        sample_count_ = 0;
    }
    if (++sample_count_ == kGapSample) {
        given_up_ = at - sample_start_ < min_gap_ * (kGapSample - 1);
        sample_count_ = 0;
    }
    return at;
}

std::size_t RequiredLiteral::Scan::FindLiteral(std::size_t from) const {
    if (filter_.set_) return filter_.set_->Find(subject_, from);
    const std::u16string& literal = filter_.literals_[0];
    if (literal.size() == 1)
        return FindAnyUnit(subject_, from, std::span<const char16_t>(literal.data(), 1));
    return FindUnits(subject_, from, literal);
}

void RequiredLiteral::Scan::FindWindowStart() const {
    const std::size_t q = occurrence_;
    const std::uint32_t max = filter_.max_offset_;
    const std::size_t floor = max == kUnbounded || q < max ? 0 : q - max;
    // Step back over the units that may stand before the literal, no further than the previous
    // occurrence: when the run reaches it, the two runs start together.
    const std::size_t stop =
        previous_ == std::u16string_view::npos ? floor : std::max(floor, previous_);
    std::size_t at = q;
    while (at > stop && filter_.before_.Contains(subject_[at - 1])) --at;
    if (at == previous_ && at > floor) at = std::max(floor, previous_run_);
    run_start_ = at;
    window_start_ = std::max(floor, at);
}

std::size_t RequiredLiteral::Scan::Candidate(std::size_t from) const {
    const std::size_t n = subject_.size();
    const std::uint32_t min = filter_.min_offset_;
    for (;;) {
        if (from > n || n - from < min) return kNotFound;
        const std::size_t reach = from + min;  // the first occurrence that can hold a match
        if (reach < scanned_from_) {
            // A new search, behind the last: start over.
            previous_ = std::u16string_view::npos;
            scanned_from_ = reach;
            occurrence_ = FindLiteral(reach);
            if (occurrence_ != kNotFound) FindWindowStart();
        } else if (occurrence_ != kNotFound && occurrence_ < reach) {
            previous_ = occurrence_;
            previous_run_ = run_start_;
            scanned_from_ = reach;
            occurrence_ = FindLiteral(reach);
            if (occurrence_ != kNotFound) FindWindowStart();
        }
        if (occurrence_ == kNotFound) return kNotFound;
        const std::size_t last = occurrence_ - min;
        std::size_t at = std::max(from, window_start_);
        // Only where a match can start: a first unit, tested in place, with the prefilter's own
        // scan to leap over a wide stretch without one (or an open one: the next windows go on
        // where this one ends); and a line start for line-anchored programs.
        while (at <= last) {
            if (facts_.line_anchored && at > 0 && !IsLineBreak(subject_[at - 1])) {
                static constexpr char16_t kLineBreaks[] = {u'\n', u'\r'};
                const std::size_t line_break =
                    FindAnyUnit(subject_.substr(0, last), at, kLineBreaks);
                at = line_break == kNotFound ? last + 1 : line_break + 1;
                continue;
            }
            if (!facts_.has_first_units || facts_.first_units.Contains(subject_[at])) break;
            ++at;
            if (at <= last && (last - at >= kLeapAfter || filter_.max_offset_ == kUnbounded)) {
                at = starts_.NextCandidate(at);
                if (at == kNotFound) return kNotFound;
            }
        }
        if (at <= last) {
            VANTELLO_ENGINE_CHECK(at >= from && at < n);
            return at;
        }
        // Past this window: the next occurrence whose window reaches `at`.
        from = at;
    }
}

}  // namespace vantello::engine
