// How a search runs, decided in one place:
//   1. Facts first (literal_facts.cpp): a match shorter than the minimum length cannot fit; a
//      pattern anchored at ^ (without Multiline) is tried at position 0 only.
//   2. Skip ahead to candidate starts (unit_scan.cpp, vectorised): a required literal prefix is
//      found with a substring search; one of a few literals that every match starts with, with
//      the multi-literal search of literal_set.h; a pattern that starts with ^ (with Multiline)
//      only at 0 and after \n or \r; up to four possible first units with a multi-unit scan; a
//      larger first-unit set with a test of the first two units against the pairs every match can
//      start with (alternations of words), or else a table test per unit. No false negatives: every
//      match starts at a candidate.
//   3. Matcher:
//      - a pattern that is one plain literal (no groups, no case folding): the substring search
//        alone gives the match, no matcher runs; the same for an alternation of literals (case
//        folding allowed, no groups) with the multi-literal search;
//      - programs the lazy DFA accepts (no lookaheads, backreferences, empty-iteration checks or
//        ^ and $ without Multiline; \b, \B and Multiline ^ and $ are fine, lazy_dfa.h): the DFA
//        finds the match bounds (forward pass for the end, reverse pass for the start); with
//        capturing groups a bounded backtracker with a visited bit per state (span_captures.h)
//        then runs on that span only (or the Pike VM when even the span is too long for its
//        visited set). When the DFA's state cache passes its cap, the search falls
//        through to:
//      Both matchers below read lookahead outcomes from a LookaheadTable built for the subject
//      by one right-to-left pass (lookahead_table.cpp), instead of running a body at each
//      position it is tried from: that keeps lookaheads linear too.
//      - backreferences: the backtracker, under a step budget (exhausting it is
//        Error(kErrTooComplex)); without memoisation at first, then, once the search has run
//        a few steps per unit, with failed states keyed by the captures that later
//        backreferences read (backref_memo.h), which keeps such searches polynomial. Forced
//        (MatcherChoice::kBacktracker), the keyed memo runs from the first step;
//      - otherwise, when the visited set fits kMaxMemoBits: the memoised backtracker, linear in
//        subject length x program size (backtrack.cpp explains why);
//      - otherwise (long subjects): the Pike VM, also linear, with memory bounded by the program
//        size instead of the subject length.
#include "engine/search.h"

#include <algorithm>

#include "engine/backtrack.h"
#include "engine/lazy_dfa.h"
#include "engine/literal_facts.h"
#include "engine/literal_set.h"
#include "engine/lookahead_table.h"
#include "engine/pike_vm.h"
#include "engine/span_captures.h"
#include "engine/unit_scan.h"

namespace vantello::engine {
namespace {

// Budget for patterns with backreferences: proportional to the work a linear match would need,
// with a floor for short subjects and a ceiling (about a second of work) for long ones.
std::uint64_t BackrefStepBudget(const Program& program, std::size_t length) {
    const std::uint64_t linear = 16 * (std::uint64_t(length) + 1) * program.code.size();
    return std::clamp<std::uint64_t>(linear, 1'000'000, 200'000'000);
}

// Steps after which a search with backreferences starts its keyed memo: most such searches
// (`\b(\w+)\s+\1\b` on prose) take a few steps per unit and run faster without it.
constexpr std::size_t kMaxLiteralsForSetSearch = 16;

std::uint64_t KeyedMemoAfter(std::size_t length) {
    return 16 * (std::uint64_t(length) + 1) + 65'536;
}

}  // namespace

Searcher::Searcher(const Program& program, std::u16string_view subject, MatcherChoice choice)
    : program_(program), subject_(subject) {
    if (program.has_backrefs) {
        step_budget_ = BackrefStepBudget(program, subject.size());
        keyed_memo_after_ =
            choice == MatcherChoice::kBacktracker ? 0 : KeyedMemoAfter(subject.size());
    } else {
        // Deeply nested lookaheads would nest the Pike VM's machine stack; they keep the
        // backtracker, whose visited set then grows past the usual bound.
        use_pike_vm_ = Backtracker::MemoBits(program, subject.size()) > kMaxMemoBits &&
                       program.lookahead_depth <= kMaxPikeLookaheadDepth &&
                       program.max_region_depth <= kMaxContextDepth;
        use_dfa_ = program.dfa_supported;
        if (program.has_lookahead) lookaheads_ = std::make_unique<LookaheadTable>(program, subject);
        if (choice != MatcherChoice::kAuto) {
            use_pike_vm_ = choice == MatcherChoice::kPikeVm;
            use_dfa_ = use_dfa_ && choice == MatcherChoice::kDfa;
        }
    }
    const LiteralFacts& facts = program.facts;
    literal_only_ = !facts.prefix.empty() && program.group_count == 0 &&
                    program.code.size() == facts.prefix.size() + 1 &&
                    choice == MatcherChoice::kAuto;
    for (std::size_t pc = 0; literal_only_ && pc < facts.prefix.size(); ++pc)
        literal_only_ =
            program.code[pc].op == Opcode::kChar && program.code[pc].a == facts.prefix[pc];
    // Past 16 literals the nibble tables pass most positions of prose (every bucket holds
    // several literals; 60 words measured slower than the DFA with its pair skip).
    const bool small_set =
        facts.literal_set && facts.literal_set->size() <= kMaxLiteralsForSetSearch;
    std::size_t first_unit_count = 0;
    for (const UnitRange& r : facts.first_units.ranges())
        first_unit_count += std::size_t(r.second - r.first) + 1;
    if (!facts.prefix.empty()) {
        skip_ = Skip::kPrefix;
    } else if (small_set && (first_unit_count > 4 || !facts.has_first_units)) {
        // Up to four first units the one-unit scan below is faster (capitals are rare).
        skip_ = Skip::kLiteralSet;
        literal_set_only_ = facts.literal_set_is_pattern && choice == MatcherChoice::kAuto;
    } else if (facts.line_anchored && !facts.anchored_start) {
        skip_ = Skip::kLineStarts;
    } else if (facts.has_first_units) {
        const std::size_t count = first_unit_count;
        if (count > 4 && !facts.pairs.empty()) {
            skip_ = Skip::kPairs;
        } else if (count <= 4) {
            for (const UnitRange& r : facts.first_units.ranges())
                for (std::uint32_t u = r.first; u <= r.second; ++u)
                    skip_units_[skip_unit_count_++] = char16_t(u);
            skip_ = Skip::kUnits;
        } else {
            skip_ = Skip::kTable;
        }
    }
}

Searcher::~Searcher() {
    // A DFA whose cache is full is dropped; the others keep their states for later searches.
    if (!dfa_ || dfa_gave_up_ || !program_.dfa_pool) return;
    DfaPool& pool = *program_.dfa_pool;
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.free.size() < DfaPool::kMaxKept) pool.free.push_back(std::move(dfa_));
}

std::uint64_t Searcher::steps() const noexcept {
    return (backtracker_ ? backtracker_->steps() : 0) + (pike_vm_ ? pike_vm_->steps() : 0) +
           (span_captures_ ? span_captures_->steps() : 0) +
           (dfa_ ? dfa_->steps() - dfa_steps_before_ : 0) + capture_steps_ +
           (lookaheads_ ? lookaheads_->steps() : 0);
}

// Whether a match can start at `i` as far as its first three units tell (LiteralFacts::pairs).
bool Searcher::PairsAllow(std::size_t i) const {
    const LiteralFacts& facts = program_.facts;
    const char16_t* const text = subject_.data();
    const std::size_t n = subject_.size();
    if (facts.pairs.empty() || i + 1 >= n) return true;
    const std::uint32_t h = PairHash(text[i], text[i + 1]);
    if (!((facts.pairs[h >> 6] >> (h & 63)) & 1)) return false;
    if (facts.next_pairs.empty() || i + 2 >= n) return true;
    const std::uint32_t g = PairHash(text[i + 1], text[i + 2]);
    return (facts.next_pairs[g >> 6] >> (g & 63)) & 1;
}

std::size_t Searcher::NextCandidate(std::size_t from) const {
    const LiteralFacts& facts = program_.facts;
    switch (skip_) {
        case Skip::kNone:
            return from;
        case Skip::kPrefix:
            return FindUnits(subject_, from, facts.prefix);
        case Skip::kLiteralSet:
            return facts.literal_set->Find(subject_, from);
        case Skip::kUnits: {
            // The few first units are found by a vector scan; the next two units then weed out
            // most false starts (case-insensitive words) before a matcher is started.
            const std::span<const char16_t> units(skip_units_, skip_unit_count_);
            for (std::size_t at = from;; ++at) {
                at = FindAnyUnit(subject_, at, units);
                if (at == kNotFound || PairsAllow(at)) return at;
            }
        }
        case Skip::kLineStarts: {
            if (from == 0) return 0;
            static constexpr char16_t kLineBreaks[] = {u'\n', u'\r'};
            const std::size_t at = FindAnyUnit(subject_, from - 1, kLineBreaks);
            return at == kNotFound ? kNotFound : at + 1;
        }
        case Skip::kPairs: {
            const std::uint64_t* const bits = facts.pairs.data();
            const std::uint64_t* const next_bits =
                facts.next_pairs.empty() ? nullptr : facts.next_pairs.data();
            const char16_t* const text = subject_.data();
            const std::size_t n = subject_.size();
            for (std::size_t i = from; i + 1 < n; ++i) {
                const std::uint32_t h = PairHash(text[i], text[i + 1]);
                if (!((bits[h >> 6] >> (h & 63)) & 1)) continue;
                if (!next_bits) return i;
                if (i + 2 >= n) break;  // every match has a third unit
                const std::uint32_t g = PairHash(text[i + 1], text[i + 2]);
                if ((next_bits[g >> 6] >> (g & 63)) & 1) return i;
            }
            return std::u16string_view::npos;
        }
        case Skip::kTable:
            break;
    }
    for (std::size_t i = from; i < subject_.size(); ++i)
        if (facts.first_units.Contains(subject_[i])) return i;
    return std::u16string_view::npos;
}

// Captures of the match that the DFA found at [start, end): no path tried before the winning
// one reads past `stop` (lazy_dfa.cpp), so the Pike VM runs on the span alone; the bounded
// backtracker needs only [start, end) itself, the match's end being known.
bool Searcher::CapturesOnSpan(std::size_t start, std::size_t end, std::size_t stop,
                              std::span<std::int32_t> slots) {
    if (!span_captures_) span_captures_ = std::make_unique<SpanCaptures>(program_);
    if (span_captures_->VisitedBits(end - start) <= kMaxMemoBits)
        return span_captures_->MatchAt(subject_, start, end, slots);
    // A match too long for a visited set of bounded size: the Pike VM, on the span alone, with
    // one unit of context on each side for the assertions.
    const std::size_t lo = start > 0 ? start - 1 : 0;
    const std::size_t hi = std::min(stop + 1, subject_.size());
    const std::u16string_view span = subject_.substr(lo, hi - lo);
    const std::size_t at = start - lo;
    PikeVm vm(program_, span);
    const bool found = vm.Search(
        at, slots, [at](std::size_t pos) { return pos == at ? at : std::u16string_view::npos; });
    capture_steps_ += vm.steps();
    for (std::int32_t& v : slots)
        if (v >= 0) v += std::int32_t(lo);
    return found;
}

bool Searcher::Search(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    if (n - from < facts.min_length) return false;
    if (facts.anchored_start && from > 0) return false;
    if (literal_only_) {
        const std::size_t at = FindUnits(subject_, from, facts.prefix);
        if (at == kNotFound) return false;
        slots[0] = std::int32_t(at);
        slots[1] = std::int32_t(at + facts.prefix.size());
        return true;
    }
    if (literal_set_only_) {
        std::size_t which = 0;
        const std::size_t at = facts.literal_set->Find(subject_, from, &which);
        if (at == kNotFound) return false;
        slots[0] = std::int32_t(at);
        slots[1] = std::int32_t(at + facts.literal_set->literal(which).size());
        return true;
    }
    if (use_dfa_) {
        if (!dfa_) {
            if (program_.dfa_pool) {
                DfaPool& pool = *program_.dfa_pool;
                const std::lock_guard<std::mutex> lock(pool.mutex);
                if (!pool.free.empty()) {
                    dfa_ = std::move(pool.free.back());
                    pool.free.pop_back();
                }
            }
            if (!dfa_) dfa_ = std::make_unique<LazyDfa>(program_);
            dfa_steps_before_ = dfa_->steps();
        }
        LazyDfa::Bounds bounds;
        switch (dfa_->Find(subject_, from, bounds,
                           [this](std::size_t at) { return NextCandidate(at); })) {
            case LazyDfa::Outcome::kNoMatch:
                return false;
            case LazyDfa::Outcome::kFound:
                if (program_.group_count == 0) {
                    slots[0] = std::int32_t(bounds.start);
                    slots[1] = std::int32_t(bounds.end);
                    return true;
                }
                return CapturesOnSpan(bounds.start, bounds.end, bounds.stop, slots);
            case LazyDfa::Outcome::kGaveUp:
                use_dfa_ = false;
                dfa_gave_up_ = true;
                break;
        }
    }
    if (use_pike_vm_) {
        if (!pike_vm_) pike_vm_ = std::make_unique<PikeVm>(program_, subject_, lookaheads_.get());
        return pike_vm_->Search(from, slots, [this](std::size_t at) { return NextCandidate(at); });
    }
    return SearchBacktracking(from, slots);
}

bool Searcher::SearchBacktracking(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    for (std::size_t start = from;; ++start) {
        start = NextCandidate(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length) return false;
        if (!backtracker_)
            backtracker_ = std::make_unique<Backtracker>(program_, subject_, true, step_budget_,
                                                         lookaheads_.get(), keyed_memo_after_);
        if (backtracker_->MatchAt(std::uint32_t(start), slots)) return true;
        if (facts.anchored_start || start >= n) return false;
    }
}

}  // namespace vantello::engine
