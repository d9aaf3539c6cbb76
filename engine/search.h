// The search: executes the program's plan (strategy.h) on one subject. A Searcher lives for one
// subject; FindAll reuses it so that the matchers' state
// (the backtracker's visited set, the DFA's states) carries over from one match to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/matchers/backtrack.h"
#include "engine/matchers/dfa_pool.h"
#include "engine/matchers/lazy_dfa.h"
#include "engine/pattern.h"
#include "engine/prefilter/inner_literal.h"
#include "engine/prefilter/prefilter.h"
#include "engine/prefilter/required_literal.h"
#include "engine/program/program.h"
#include "engine/strategy.h"

namespace vantello::engine {

class AnchoredLiterals;
class LookaheadTable;
class OnePass;
class PikeVm;
class SpanCaptures;
class WindowFilter;

// The settings of a search. The defaults are what the window and vantello-match use; tests
// shrink them to reach the limits and drive the fallbacks on small inputs.
struct SearchLimits {
    // The lazy DFA's state cache: past it the DFA gives up and the search goes on with the
    // backtracker or the Pike VM.
    std::size_t dfa_cache_bytes = LazyDfa::kDefaultCacheBytes;
    // The backtracker's visited set (and that of the captures on a DFA's span): past it the
    // Pike VM runs instead.
    std::uint64_t memo_bits = kDefaultMaxMemoBits;
    // The work bound, in the units the matchers count (SearchStats::steps): instructions run,
    // code units compared by a backreference, threads of a DFA state built. A pattern with
    // backreferences stops with Error(kErrTooComplex) once its search has spent this much; a
    // pattern without is refused with the same error before it starts when program size x
    // subject length is beyond it (its linear matchers spend at most a few steps per
    // instruction and position, linearity_test.cpp).
    std::uint64_t max_work = kDefaultMaxWork;

    // Fallbacks that the defaults reach on some inputs only, forced here so that tests run every
    // path on small inputs:
    // captures on a span start with the visited set at once, instead of after a run without it
    // has taken a few steps per unit (span_captures.h);
    bool captures_memo_from_start = false;
    // backreferences: the steps after which the backtracker keys its memo by captures, mid-attempt
    // (backref_memo.h); kKeyedMemoAuto: a few steps per unit of the subject;
    static constexpr std::uint64_t kKeyedMemoAuto = ~std::uint64_t(0);
    std::uint64_t keyed_memo_after = kKeyedMemoAuto;
    // the widest vector instructions the scans may use; the machine's best when it is narrower.
    ScanLevel scan_level = ScanLevel::kAvx512;
};

class Searcher {
  public:
    // Throws Error(kErrTooComplex) when the subject is too long for a linear search of this
    // program within limits.max_work.
    Searcher(const Program& program, std::u16string_view subject,
             MatcherChoice choice = MatcherChoice::kAuto, const SearchLimits& limits = {});
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // The first match starting at or after `from`.
    bool Search(std::size_t from, std::span<std::int32_t> slots);
    std::uint64_t steps() const noexcept;
    // Whether the lazy DFA gave up in a search so far (its cache passed the cap); for tests.
    bool dfa_gave_up() const noexcept { return dfa_gave_up_; }
    // Whether the lazy DFA ran in a search so far; for tests.
    bool dfa_ran() const noexcept { return dfa_.has_value(); }

  private:
    // The inner literal's next candidate where it applies, else the prefilter's next candidate
    // that the window filter (if any) lets through.
    std::size_t NextCandidate(std::size_t from) const {
        // Anchored at the text's start: position 0 is the only candidate, and not even that
        // when the text does not begin with a unit that every match begins with.
        if (program_.facts.anchored_start) return from == 0 && StartIsCandidate() ? 0 : kNone;
        if (inner_scan_) return inner_scan_->NextCandidate(from);
        if (required_scan_) return required_scan_->NextCandidate(from);
        return window_filter_ ? NextFilteredCandidate(from) : prefilter_.NextCandidate(from);
    }
    std::size_t NextFilteredCandidate(std::size_t from) const;
    bool StartIsCandidate() const {
        const LiteralFacts& facts = program_.facts;
        return !facts.has_first_units ||
               (!subject_.empty() && facts.first_units.Contains(subject_[0]));
    }
    static constexpr std::size_t kNone = std::u16string_view::npos;
    bool SearchFrom(std::size_t from, std::span<std::int32_t> slots);
    bool SearchBacktracking(std::size_t from, std::span<std::int32_t> slots);
    bool SearchOnePass(std::size_t from, std::span<std::int32_t> slots);
    // Literals held to line starts or ends (Program::anchored_literals): each candidate tested.
    // Empty when the tests compared too many units: `from` is then the candidate to go on from
    // with the DFA.
    std::optional<bool> SearchAnchoredLiterals(std::size_t& from, std::span<std::int32_t> slots);
    // Patterns anchored at line starts, with groups: the captures' matcher tried at each
    // candidate line start. Empty when it cannot decide (a window too short, or too much work):
    // `from` is then the candidate to go on from with the DFA.
    std::optional<bool> SearchLineStarts(std::size_t& from, std::span<std::int32_t> slots);
    // Throws Error(kErrTooComplex) when a linear matcher on `length` units may spend more than
    // the bound (`program` when given, else the searcher's).
    void RefuseBeyondBound(std::size_t length, const Program* program = nullptr) const;
    // The captures of `program`'s match at [start, end) that the DFA found (`captures` is made
    // on first use).
    bool CapturesOnSpan(const Program& program, std::unique_ptr<SpanCaptures>& captures,
                        std::size_t start, std::size_t end, std::size_t stop,
                        std::span<std::int32_t> slots);
    // Patterns whose every match ends at the text's end (SearchPlan::reverse_anchored): the
    // DFA's reverse pass from there. Empty when the DFA gave up: the matchers below go on.
    std::optional<bool> SearchReverseAnchored(std::size_t from, std::span<std::int32_t> slots);
    // Whether a match of the program starts at `start` and ends at `end` (for the checks).
    bool SpanMatches(std::size_t start, std::size_t end) const;
    // Patterns whose lookaheads all stand at their end (Program::bounds_program). Empty when its
    // DFA gave up: the matchers below go on.
    std::optional<bool> SearchBounds(std::size_t from, std::span<std::int32_t> slots);

    const Program& program_;
    std::u16string_view subject_;
    SearchLimits limits_;
    SearchPlan plan_;  // the program's, or a forced matcher's
    Prefilter prefilter_;
    const WindowFilter* window_filter_ = nullptr;         // the plan's window filter
    std::optional<InnerLiteral::Scan> inner_scan_;        // the plan's inner literal
    std::optional<RequiredLiteral::Scan> required_scan_;  // the plan's required literal
    std::unique_ptr<Backtracker> backtracker_;
    std::unique_ptr<PikeVm> pike_vm_;
    std::optional<DfaLease> dfa_;  // in place: one allocation less per search session
    std::unique_ptr<SpanCaptures> span_captures_;  // captures of the DFA's matches
    std::unique_ptr<SpanCaptures> line_captures_;  // matches at line starts, end open
    std::unique_ptr<OnePass> one_pass_;            // the same for one-pass programs
    bool one_pass_forced_ = false;                 // MatcherChoice::kOnePass on a one-pass program
    std::unique_ptr<LookaheadTable> lookaheads_;   // programs with lookaheads, no backreferences
    // The bounds program's matchers (SearchBounds), and its slots.
    std::optional<DfaLease> bounds_dfa_;
    std::unique_ptr<Prefilter> bounds_prefilter_;
    std::unique_ptr<SpanCaptures> bounds_captures_;
    std::vector<std::int32_t> bounds_slots_;
    // The plan's steps still on for this subject: each is dropped when it gives up.
    bool use_bounds_ = false;
    bool use_pike_vm_ = false;  // the fallback, for this subject's length
    bool use_dfa_ = false;
    bool use_reverse_anchored_ = false;
    bool use_line_starts_ = false;        // see SearchLineStarts
    std::size_t line_window_ = 0;         // units one line-start attempt may read
    std::uint64_t line_work_ = 0;         // units the line-start attempts reached, all together
    std::uint64_t line_failed_work_ = 0;  // the same, for the attempts that failed
    // The plan's Program::anchored_literals, until the tests compare too many units
    // (anchored_work_ of them so far).
    const AnchoredLiterals* anchored_literals_ = nullptr;
    std::uint64_t anchored_work_ = 0;
    std::uint64_t capture_steps_ = 0;
    bool dfa_gave_up_ = false;
    std::uint64_t step_budget_ = ~std::uint64_t(0);
    std::uint64_t keyed_memo_after_ = 0;  // backreferences: see KeyedMemoAfter
    // Backreferences with required units (Program::required_units): no match starts past
    // last_start_, none at all when no_start_.
    std::size_t last_start_ = ~std::size_t(0);
    bool no_start_ = false;
};

}  // namespace vantello::engine
