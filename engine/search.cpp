// How a search runs, decided in one place; each matcher says itself whether it can run
// (LazyDfa::Supports, Backtracker::CanMemoise, PikeVm::Supports), this file says which should:
//   1. Facts first (literal_facts.cpp): a match shorter than the minimum length cannot fit; a
//      pattern anchored at ^ (without Multiline) is tried at position 0 only.
//   2. Skip ahead to candidate starts with the prefilter (prefilter.h: no false negatives,
//      every match starts at a candidate). In automatic searches two filters narrow it: the
//      window filter drops candidates whose window lacks a required later literal
//      (window_filter.h), and where the prefilter would test every unit, matches that begin
//      with runs of unit classes and a literal take their candidates from the literal instead
//      (inner_literal.h).
//   3. Matcher:
//      - a pattern that is one plain literal (no groups, no case folding): the prefilter's
//        substring search alone gives the match, no matcher runs; the same for an alternation
//        of literals (case folding allowed, no groups) with its multi-literal search
//        (literal_set.h), and for a case-insensitive literal with its packed-pair search;
//        a pattern that is one unit class repeated greedily (\w+, \d{2,}) is found by a scan
//        for the first long enough run of the class (class_run.h); literals held to Multiline
//        line starts or ends (^Sherlock Holmes|Sherlock Holmes$) by testing each candidate's
//        anchors and units (anchored_literals.h), until those tests compare too many units;
//      - programs the lazy DFA accepts (no lookaheads, backreferences, empty-iteration checks or
//        ^ and $ without Multiline; \b, \B and Multiline ^ and $ are fine, lazy_dfa.h): the DFA
//        finds the match bounds (forward pass for the end, reverse pass for the start); with
//        capturing groups a bounded backtracker with a visited bit per state (span_captures.h)
//        then runs on that span only (or the Pike VM when even the span is too long for its
//        visited set). When the DFA's state cache passes its cap (SearchLimits), the DFA is
//        dropped and this search and the next ones go on with the matchers below.
//        A pattern with groups anchored at Multiline ^ skips the DFA: every match starts at a
//        candidate line start, so the same captures' matcher, with the end left open, tried at
//        the candidates in order finds the match and its captures in one pass. Each attempt
//        reads a window of bounded length; an attempt that needed more, or attempts that
//        together read far more than the text they went past (or failing ones read much of
//        it), hand the search to the DFA.
//      - programs whose lookaheads are all positive and stand at the pattern's end (followed by
//        Match alone), as \b\w+(?=\s+Holmes): the DFA runs the program's bounds program, the
//        same with the bodies in line (trailing_lookahead.h), with its own prefilter; it matches
//        from the same starts, and the captures on its span (the extra group's start is the
//        match's end) are the pattern's. When its cache passes the cap, the matchers below go on.
//      Both matchers below read lookahead outcomes from a LookaheadTable built for the subject
//      by one right-to-left pass (lookahead_table.cpp), instead of running a body at each
//      position it is tried from: that keeps lookaheads linear too.
//      - backreferences: the backtracker, under the work bound (SearchLimits::max_work,
//        counted as it is spent: a backreference counts the units it compares; reaching it is
//        Error(kErrTooComplex)); without memoisation at first, then, once the search has run
//        a few steps per unit, with failed states keyed by the captures that later
//        backreferences read (backref_memo.h), which keeps such searches polynomial. Forced
//        (MatcherChoice::kBacktracker), the keyed memo runs from the first step;
//      - otherwise, when the visited set fits SearchLimits::memo_bits: the memoised
//        backtracker, linear in subject length x program size (backtrack.cpp explains why);
//      - otherwise (long subjects): the Pike VM, also linear, with memory bounded by the program
//        size instead of the subject length.
//   4. The work bound. The matchers of a pattern without backreferences are linear: they spend
//      at most about program size x subject length. When that product is beyond the bound, the
//      search is refused with Error(kErrTooComplex) before the linear matcher starts (at once,
//      or when the DFA gives up; the DFA's own work is bounded by its cache), so the answer is
//      immediate instead of minutes away (((a{1,30}){1,30}){1,30}b expands to 27,000 copies of
//      its body). Below the bound the search runs to its end. A counted repeat bounded beyond the
//      subject's length never gets here: Pattern::ProgramFor compiles it as an open loop.
#include "engine/search.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/matchers/anchored_literals.h"
#include "engine/matchers/backtrack.h"
#include "engine/matchers/class_run.h"
#include "engine/matchers/dfa_pool.h"
#include "engine/matchers/lazy_dfa.h"
#include "engine/matchers/lookahead_table.h"
#include "engine/matchers/one_pass.h"
#include "engine/matchers/pike_vm.h"
#include "engine/matchers/span_captures.h"
#include "engine/prefilter/literal_facts.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/window_filter.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

// Steps after which a search with backreferences starts its keyed memo: most such searches
// (`\b(\w+)\s+\1\b` on prose) take a few steps per unit and run faster without it.
std::uint64_t KeyedMemoAfter(std::size_t length) {
    return 16 * (std::uint64_t(length) + 1) + 65'536;
}

// The longest window a line-start attempt reads (within SearchLimits::memo_bits too): lines are
// far shorter, and a longer match goes to the DFA.
constexpr std::size_t kMaxLineWindow = 4096;

// Units the line-start attempts may reach, all together, by the time they have gone past
// `position` units: beyond it they would re-read the same text too often (^\s[\s\S]* on many
// short lines) and the DFA takes over. The same for the units anchored literals compare.
std::uint64_t LineWorkAllowed(std::size_t position) {
    return 8 * (std::uint64_t(position) + 1) + 65'536;
}

// Units that failed line-start attempts may reach by then: the DFA rejects a line faster than
// the captures' matcher, so a text where most lines fail (after reading much of them) goes to it.
std::uint64_t LineFailuresAllowed(std::size_t position) {
    return std::uint64_t(position) / 4 + 65'536;
}

}  // namespace

Searcher::Searcher(const Program& program, std::u16string_view subject, MatcherChoice choice,
                   const SearchLimits& limits)
    : program_(program), subject_(subject), limits_(limits), prefilter_(program.facts, subject) {
    // Backreferences and counted repeats: the backtracker alone, its work counted as it goes.
    if (program.has_backrefs || program.has_counters()) {
        step_budget_ = limits.max_work;
        // A match holds a unit of each required set at its start or later: none starts past
        // the last unit of any set.
        for (const CharClass& units : program.required_units) {
            std::size_t last = subject.size();
            while (last > 0 && !units.Contains(subject[last - 1])) --last;
            if (last == 0)
                no_start_ = true;
            else
                last_start_ = std::min(last_start_, last - 1);
        }
        keyed_memo_after_ =
            choice == MatcherChoice::kBacktracker ? 0 : KeyedMemoAfter(subject.size());
    } else {
        // A visited set too large for the bound goes to the Pike VM when it takes the program;
        // otherwise (deeply nested lookaheads or check regions) the backtracker keeps it, and its
        // visited set grows past the bound.
        use_pike_vm_ = !Backtracker::CanMemoise(program, subject.size(), limits.memo_bits) &&
                       PikeVm::Supports(program);
        use_dfa_ = program.dfa_supported;
        use_bounds_ = program.bounds_program != nullptr;
        if (choice != MatcherChoice::kAuto) {
            use_bounds_ = false;
            use_pike_vm_ = choice == MatcherChoice::kPikeVm;
            use_dfa_ = use_dfa_ && choice == MatcherChoice::kDfa;
        }
        if (use_dfa_ && program.line_plan && choice == MatcherChoice::kAuto) {
            // The attempts together reach at most LineWorkAllowed(n) units, each costing up to
            // the program's size (the one-pass table: one step and the cell's group marks): a
            // program too large for that within the bound keeps the DFA.
            std::uint64_t unit_cost = program.code.size();
            if (program.one_pass) {
                line_window_ = kMaxLineWindow - 1;  // no visited set to bound
                unit_cost = 1 + program.one_pass->max_marks;
            } else {
                const std::uint64_t rows =
                    std::max<std::uint64_t>(program.line_plan->memo_count, 1);
                line_window_ =
                    std::size_t(std::min<std::uint64_t>(kMaxLineWindow, limits.memo_bits / rows));
                line_window_ = line_window_ > 0 ? line_window_ - 1 : 0;
            }
            const std::uint64_t attempts_work = unit_cost * LineWorkAllowed(subject.size());
            use_line_starts_ = line_window_ > 0 && attempts_work <= limits.max_work;
            if (use_line_starts_ && program.one_pass)
                one_pass_ = std::make_unique<OnePass>(program, program.one_pass);
        }
        // The captures of the DFA's matches: the one-pass table where the program has one
        // (a forced DFA keeps the bounded backtracker, which the tests then cover).
        one_pass_captures_ = use_dfa_ && program.one_pass && choice == MatcherChoice::kAuto;
        if (choice == MatcherChoice::kOnePass) {
            std::shared_ptr<const OnePassPlan> plan =
                program.one_pass ? program.one_pass : OnePassPlan::For(program);
            if (plan) one_pass_ = std::make_unique<OnePass>(program, std::move(plan));
            one_pass_forced_ = one_pass_ != nullptr;
        }
    }
    if (choice == MatcherChoice::kAuto && prefilter_.kind() != Prefilter::Kind::kNone)
        window_filter_ = program.window_filter.get();
    const Prefilter::Kind kind = prefilter_.kind();
    if (choice == MatcherChoice::kAuto && program.inner_literal &&
        (kind == Prefilter::Kind::kNone || kind == Prefilter::Kind::kPairs ||
         kind == Prefilter::Kind::kTable))
        inner_scan_.emplace(*program.inner_literal, subject);
    const LiteralFacts& facts = program.facts;
    literal_only_ = !facts.prefix.empty() && program.group_count == 0 &&
                    program.code.size() == facts.prefix.size() + 1 &&
                    choice == MatcherChoice::kAuto;
    for (std::size_t pc = 0; literal_only_ && pc < facts.prefix.size(); ++pc)
        literal_only_ =
            program.code[pc].op == Opcode::kChar && program.code[pc].a == facts.prefix[pc];
    // The folded prefix holds exactly the units each instruction accepts, so its search finds
    // the match itself when the pattern is those instructions alone.
    folded_only_ =
        prefilter_.kind() == Prefilter::Kind::kFoldedPrefix && program.group_count == 0 &&
        program.code.size() == facts.folded_prefix.size() + 1 && choice == MatcherChoice::kAuto;
    literal_set_only_ = facts.literal_set_is_pattern &&
                        prefilter_.kind() == Prefilter::Kind::kLiteralSet &&
                        choice == MatcherChoice::kAuto;
    class_run_only_ = program.class_run != nullptr && choice == MatcherChoice::kAuto;
    if (choice == MatcherChoice::kAuto && prefilter_.kind() != Prefilter::Kind::kNone)
        anchored_literals_ = program.anchored_literals.get();
    // A search that a matcher linear in program x subject would run is refused before the work
    // when that product is beyond the bound; a literal or a literal set is found by its scan
    // alone and the DFA counts its own work, so those always run.
    if (program.has_backrefs || program.has_counters()) return;
    if (!use_dfa_ && !use_bounds_ && !literal_only_ && !literal_set_only_ && !folded_only_ &&
        !class_run_only_)
        RefuseBeyondBound(subject.size());
    if (program.has_lookahead) lookaheads_ = std::make_unique<LookaheadTable>(program, subject);
}

// A DFA whose cache filled up is dropped by its lease; the others go back to the pool.
Searcher::~Searcher() = default;

std::uint64_t Searcher::steps() const noexcept {
    return (backtracker_ ? backtracker_->steps() : 0) + (pike_vm_ ? pike_vm_->steps() : 0) +
           (span_captures_ ? span_captures_->steps() : 0) + (dfa_ ? dfa_->steps() : 0) +
           (bounds_captures_ ? bounds_captures_->steps() : 0) +
           (bounds_dfa_ ? bounds_dfa_->steps() : 0) +
           (line_captures_ ? line_captures_->steps() : 0) + (one_pass_ ? one_pass_->steps() : 0) +
           capture_steps_ + (lookaheads_ ? lookaheads_->steps() : 0);
}

void Searcher::RefuseBeyondBound(std::size_t length, const Program* program) const {
    const std::uint64_t work =
        std::uint64_t((program ? *program : program_).code.size()) * (std::uint64_t(length) + 1);
    if (work > limits_.max_work) throw Error(kErrTooComplex);
}

// Captures of the match that the DFA found at [start, end): no path tried before the winning
// one reads past `stop` (lazy_dfa.cpp), so the Pike VM runs on the span alone; the bounded
// backtracker needs only [start, end) itself, the match's end being known.
bool Searcher::CapturesOnSpan(const Program& program, std::unique_ptr<SpanCaptures>& captures,
                              std::size_t start, std::size_t end, std::size_t stop,
                              std::span<std::int32_t> slots) {
    RefuseBeyondBound(end - start, &program);
    if (one_pass_captures_ && &program == &program_) {
        // One forward pass from the start follows the match's only path; it reads no further
        // than the DFA's forward scan did.
        if (!one_pass_) one_pass_ = std::make_unique<OnePass>(program_, program_.one_pass);
        return one_pass_->MatchFrom(subject_, start, subject_.size(), slots) ==
               OnePass::Outcome::kFound;
    }
    if (!captures) captures = std::make_unique<SpanCaptures>(program);
    if (captures->VisitedBits(end - start) <= limits_.memo_bits)
        return captures->MatchAt(subject_, start, end, slots);
    // A match too long for a visited set of bounded size: the Pike VM, on the span alone, with
    // one unit of context on each side for the assertions.
    const std::size_t lo = start > 0 ? start - 1 : 0;
    const std::size_t hi = std::min(stop + 1, subject_.size());
    const std::u16string_view span = subject_.substr(lo, hi - lo);
    const std::size_t at = start - lo;
    PikeVm vm(program, span);
    const bool found = vm.Search(
        at, slots, [at](std::size_t pos) { return pos == at ? at : std::u16string_view::npos; });
    capture_steps_ += vm.steps();
    for (std::int32_t& v : slots)
        if (v >= 0) v += std::int32_t(lo);
    return found;
}

std::size_t Searcher::NextFilteredCandidate(std::size_t from) const {
    for (;;) {
        const std::size_t at = prefilter_.NextCandidate(from);
        if (at >= subject_.size() || window_filter_->Allows(subject_, at)) return at;
        from = at + 1;
    }
}

bool Searcher::Search(std::size_t from, std::span<std::int32_t> slots) {
    const bool found = SearchFrom(from, slots);
    // No false negatives (prefilter.h): every match starts at a candidate.
    VANTELLO_ENGINE_CHECK(!found ||
                          (slots[0] >= std::int32_t(from) && slots[0] <= slots[1] &&
                           std::size_t(slots[1]) <= subject_.size() &&
                           NextCandidate(std::size_t(slots[0])) == std::size_t(slots[0])));
    return found;
}

bool Searcher::SearchFrom(std::size_t from, std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(from <= subject_.size() && slots.size() == program_.SlotCount());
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
    if (folded_only_) {
        const std::size_t at = prefilter_.NextCandidate(from);
        if (at == kNotFound) return false;
        slots[0] = std::int32_t(at);
        slots[1] = std::int32_t(at + facts.folded_prefix.size());
        return true;
    }
    if (class_run_only_) {
        std::size_t start = 0, end = 0;
        if (!program_.class_run->Find(subject_, from, start, end)) return false;
        slots[0] = std::int32_t(start);
        slots[1] = std::int32_t(end);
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
    if (anchored_literals_) {
        const std::optional<bool> found = SearchAnchoredLiterals(from, slots);
        if (found) return *found;
    }
    if (one_pass_forced_) return SearchOnePass(from, slots);
    if (use_line_starts_) {
        const std::optional<bool> found = SearchLineStarts(from, slots);
        if (found) return *found;
    }
    if (use_bounds_) {
        const std::optional<bool> found = SearchBounds(from, slots);
        if (found) return *found;
        RefuseBeyondBound(n - from);
    }
    if (use_dfa_) {
        if (!dfa_) dfa_.emplace(program_, limits_.dfa_cache_bytes);
        LazyDfa::Bounds bounds;
        switch (dfa_->dfa().Find(subject_, from, bounds,
                                 [this](std::size_t at) { return NextCandidate(at); })) {
            case LazyDfa::Outcome::kNoMatch:
                return false;
            case LazyDfa::Outcome::kFound:
                if (program_.group_count == 0) {
                    slots[0] = std::int32_t(bounds.start);
                    slots[1] = std::int32_t(bounds.end);
                    return true;
                }
                {
                    const bool found = CapturesOnSpan(program_, span_captures_, bounds.start,
                                                      bounds.end, bounds.stop, slots);
                    // Two matchers ran on this match: the captures' matcher must find the
                    // bounds the DFA found.
                    VANTELLO_ENGINE_CHECK(found && std::size_t(slots[0]) == bounds.start &&
                                          std::size_t(slots[1]) == bounds.end);
                    return found;
                }
            case LazyDfa::Outcome::kGaveUp:
                use_dfa_ = false;
                dfa_gave_up_ = true;
                dfa_->MarkGaveUp();
                RefuseBeyondBound(n - from);
                break;
        }
    }
    if (use_pike_vm_) {
        if (!pike_vm_) pike_vm_ = std::make_unique<PikeVm>(program_, subject_, lookaheads_.get());
        return pike_vm_->Search(from, slots, [this](std::size_t at) { return NextCandidate(at); });
    }
    return SearchBacktracking(from, slots);
}

std::optional<bool> Searcher::SearchBounds(std::size_t from, std::span<std::int32_t> slots) {
    const Program& bounds_program = *program_.bounds_program;
    if (!bounds_dfa_) {
        bounds_dfa_.emplace(bounds_program, limits_.dfa_cache_bytes);
        bounds_prefilter_ = std::make_unique<Prefilter>(bounds_program.facts, subject_);
        bounds_slots_.resize(bounds_program.SlotCount());
    }
    LazyDfa::Bounds bounds;
    switch (bounds_dfa_->dfa().Find(subject_, from, bounds, [this](std::size_t at) {
        return bounds_prefilter_->NextCandidate(at);
    })) {
        case LazyDfa::Outcome::kNoMatch:
            return false;
        case LazyDfa::Outcome::kGaveUp:
            use_bounds_ = false;
            dfa_gave_up_ = true;
            bounds_dfa_->MarkGaveUp();
            return std::nullopt;
        case LazyDfa::Outcome::kFound:
            break;
    }
    const bool found = CapturesOnSpan(bounds_program, bounds_captures_, bounds.start, bounds.end,
                                      bounds.stop, bounds_slots_);
    VANTELLO_ENGINE_CHECK(found && std::size_t(bounds_slots_[0]) == bounds.start &&
                          std::size_t(bounds_slots_[1]) == bounds.end);
    // The pattern's own slots come first; the extra group, last, starts at the match's end.
    std::copy_n(bounds_slots_.begin(), slots.size(), slots.begin());
    const std::int32_t end = bounds_slots_[2 * bounds_program.group_count];
    if (end >= 0) slots[1] = end;
    return found;
}

std::optional<bool> Searcher::SearchAnchoredLiterals(std::size_t& from,
                                                     std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    for (std::size_t at = NextCandidate(from); at < n; at = NextCandidate(at + 1)) {
        std::size_t end = 0;
        if (anchored_literals_->MatchAt(subject_, at, end, anchored_work_)) {
            slots[0] = std::int32_t(at);
            slots[1] = std::int32_t(end);
            return true;
        }
        if (anchored_work_ > LineWorkAllowed(at)) {
            // Literals compared over and over from nearby candidates: the DFA goes on from here.
            anchored_literals_ = nullptr;
            from = at;
            return std::nullopt;
        }
    }
    return false;
}

std::optional<bool> Searcher::SearchLineStarts(std::size_t& from, std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    if (!one_pass_ && !line_captures_)
        line_captures_ = std::make_unique<SpanCaptures>(program_, true);
    for (std::size_t start = NextCandidate(from);; start = NextCandidate(start + 1)) {
        if (start == std::u16string_view::npos || n - start < program_.facts.min_length)
            return false;
        const std::size_t window_end = n - start > line_window_ ? start + line_window_ : n;
        // One-pass programs take the table; the others the captures' matcher, end open.
        const SpanCaptures::Outcome outcome =
            one_pass_ ? one_pass_->MatchFrom(subject_, start, window_end, slots)
                      : line_captures_->MatchFrom(subject_, start, window_end, slots);
        const std::size_t extent =
            one_pass_ ? one_pass_->last_extent() : line_captures_->last_extent();
        const bool found = outcome == SpanCaptures::Outcome::kFound;
        const bool unsure = outcome == SpanCaptures::Outcome::kUnsure;
        line_work_ += extent + 1;
        if (line_work_ > LineWorkAllowed(start)) use_line_starts_ = false;
        if (found) return true;
        line_failed_work_ += extent + 1;
        if (line_failed_work_ > LineFailuresAllowed(start)) use_line_starts_ = false;
        if (unsure || !use_line_starts_) {
            use_line_starts_ = false;
            from = start;
            return std::nullopt;
        }
        if (start >= n) return false;
    }
}

// Forced one-pass: an attempt from every candidate start, each reading up to the end. The
// attempts may re-read the same units, so their work is counted against the bound.
bool Searcher::SearchOnePass(std::size_t from, std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    for (std::size_t start = NextCandidate(from);; start = NextCandidate(start + 1)) {
        if (start == std::u16string_view::npos || n - start < program_.facts.min_length)
            return false;
        const OnePass::Outcome outcome = one_pass_->MatchFrom(subject_, start, n, slots);
        if (one_pass_->steps() > limits_.max_work) throw Error(kErrTooComplex);
        if (outcome == OnePass::Outcome::kFound) return true;
        if (program_.facts.anchored_start || start >= n) return false;
    }
}

bool Searcher::SearchBacktracking(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    if (!backtracker_)
        backtracker_ = std::make_unique<Backtracker>(program_, subject_, true, step_budget_,
                                                     lookaheads_.get(), keyed_memo_after_);
    // Where the prefilter would only test each unit against the first units, the backtracker's
    // scan for the program's first tests (\b, then one of those units) does that and more: one
    // scan per attempt instead of two.
    const bool entry_scan_only = !facts.anchored_start && !inner_scan_ && !window_filter_ &&
                                 prefilter_.kind() == Prefilter::Kind::kTable &&
                                 backtracker_->ScansEntryUnits();
    if (no_start_) return false;
    if (entry_scan_only) {
        if (n < facts.min_length) return false;
        return backtracker_->FindMatch(from, std::min(last_start_, n - facts.min_length), slots);
    }
    for (std::size_t start = from;; ++start) {
        start = NextCandidate(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length) return false;
        // Past the candidates where the program's first tests fail (mid-word for \b\w).
        if (!facts.anchored_start) start = backtracker_->NextStart(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length ||
            start > last_start_)
            return false;
        if (backtracker_->MatchAt(std::uint32_t(start), slots)) return true;
        if (facts.anchored_start || start >= n) return false;
    }
}

}  // namespace vantello::engine
