// Fills the captures of a match whose bounds are already known (the lazy DFA found them), for
// programs the DFA accepts: no lookaheads, backreferences or empty-iteration checks. It is a
// backtracker over a window of the subject with a visited bit per (state, position), as RE2's
// BitState: without those constructs a state's success never depends on the captures, and no
// loop can come back to a state without consuming, so a state entered a second time has
// already failed and is skipped. Each state runs at most once: linear in window x program.
// One object serves every match of a search; only the bits of the current window are cleared.
// The match's end is known too, so Match is accepted there only; that lets single-unit loops
// skip work (PCRE calls the first kind auto-possessification):
//   - a greedy loop whose continuation cannot start with a unit the loop consumes gives nothing
//     back usefully, so it runs as one scan without choice points;
//   - a lazy loop tries its continuation only where the next unit can start it;
//   - more generally, a branch of a Split that cannot start with the next unit is not tried.
// The same matcher also runs with the end unknown (MatchFrom): for a pattern anchored at line
// starts the start of every match is a candidate line start, so trying the candidates in order
// finds the leftmost-first match and its captures in one forward pass, without the DFA. Match is
// then accepted anywhere, and the shortcuts keep only what does not rely on the end.
// Tested by tests/engine/semantics_test.cpp (every DFA row with groups goes through it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/program/program.h"
#include "engine/simd/range_scan.h"

namespace vantello::engine {

// What SpanCaptures needs to know about a program, worked out once when it is compiled.
struct SpanCapturePlan {
    // A Split that heads or closes a loop over one consuming instruction, when its continuation
    // allows a shortcut (see above).
    enum class LoopKind : std::uint8_t { kNone, kGreedyScan, kLazySkip };
    struct Loop {
        LoopKind kind = LoopKind::kNone;
        std::uint32_t body = 0;  // the consuming instruction
        std::uint32_t exit = 0;  // where the loop continues
        // The units the shortcut passes over without a choice: the body's, less those that can
        // start the continuation for a lazy loop. When they or the units that stop the run form at
        // most four ranges, the run is scanned eight units at a time.
        CharClass run;
        // kLazySkip, when the continuation is one path whose first two instructions consume
        // (` \{` after `.*?`): what its second accepts. Where the next unit cannot follow, the
        // continuation fails at once, so the loop takes the unit without trying it.
        bool has_second = false;
        CharClass body_units;  // what the body accepts
        CharClass second;      // has_second: what the continuation's second unit can be
        enum class Scan : std::uint8_t { kEachUnit, kSpanEnd, kFindStop } scan = Scan::kEachUnit;
        UnitRanges scan_ranges;  // kSpanEnd: `run`; kFindStop: its complement
        // has_second, when the units that stop the body (or the body's own), the continuation's
        // first units and its second ones are a few ranges each: the exit is found in one scan.
        bool pair_scan = false;
        LazyExitScan exit_scan;

        // kLazySkip: the first j in [i, n) where the loop stops or the continuation may start
        // (a unit `run` does not hold, passing over those whose next unit `second` rules out).
        std::size_t LazyExit(const char16_t* text, std::size_t i, std::size_t n) const {
            if (pair_scan) return exit_scan.Find(text, i, n);
            for (;;) {
                i = RunEnd(text, i, n);
                // A unit the continuation can start with but whose next unit it cannot take:
                // the loop goes on over it.
                if (!has_second || i + 1 >= n || !body_units.Contains(text[i]) ||
                    second.Contains(text[i + 1]))
                    return i;
                ++i;
            }
        }
        // The first j in [i, n) whose unit `run` does not hold; n when there is none.
        std::size_t RunEnd(const char16_t* text, std::size_t i, std::size_t n) const {
            switch (scan) {
                case Scan::kSpanEnd:
                    return scan_ranges.SpanEnd(text, i, n);
                case Scan::kFindStop:
                    return scan_ranges.Find(text, i, n);
                default:
                    while (i < n && run.Contains(text[i])) ++i;
                    return i;
            }
        }
    };
    std::vector<Loop> loops;  // per pc
    // Per Split: the units its branches can start with at a position before the match's end,
    // when known (a branch that cannot start with the next unit is not tried).
    struct Branches {
        bool a_known = false, b_known = false;
        CharClass a, b;
    };
    std::vector<Branches> branches;         // per pc
    std::vector<std::uint32_t> memo_index;  // per pc: its row in the visited set, or kNone
    std::uint32_t memo_count = 0;
    // Match may be reached before the end of the window (MatchFrom): a path that can reach it
    // without reading a unit is never skipped on the next unit.
    bool open_end = false;

    static std::shared_ptr<const SpanCapturePlan> For(const Program& program,
                                                      bool open_end = false);
};

class SpanCaptures {
  public:
    // open_end: for MatchFrom (program.line_plan), otherwise for MatchAt (program.span_plan).
    // `memo_from_start`: every run with the visited set (SearchLimits::captures_memo_from_start).
    explicit SpanCaptures(const Program& program, bool open_end = false,
                          bool memo_from_start = false);

    // Bits of the visited set for a window of `window_length` units.
    std::uint64_t VisitedBits(std::size_t window_length) const {
        return std::uint64_t(plan_->memo_count) * (std::uint64_t(window_length) + 1);
    }

    // The captures of the match [start, end) (the leftmost-first match from `start` ends at
    // `end`); units outside it are not consumed, the assertions look at the real neighbours.
    // False only if there is no such match.
    bool MatchAt(std::u16string_view subject, std::size_t start, std::size_t end,
                 std::span<std::int32_t> slots);

    // The leftmost-first match that starts at `start` (its end unknown), read within
    // [start, window_end) only. kUnsure: some path needed a unit at or past window_end before
    // < subject.size(), so the answer is not known (the caller asks another matcher).
    enum class Outcome { kNoMatch, kFound, kUnsure };
    Outcome MatchFrom(std::u16string_view subject, std::size_t start, std::size_t window_end,
                      std::span<std::int32_t> slots);

    std::uint64_t steps() const noexcept { return steps_; }
    // Units from the start of the last MatchFrom to the furthest position it reached.
    std::size_t last_extent() const noexcept { return last_extent_; }

  private:
    // A run without the visited set first: most runs take few steps, and testing and setting
    // a bit per memoised state costs more than those steps. Past a few steps per unit it has
    // reached it gives up, and the run is made again with the visited set, which bounds the work.
    template <bool kOpenEnd>
    Outcome Run(std::u16string_view subject, std::size_t start, std::size_t end,
                std::span<std::int32_t> slots);
    // kMemo false: nullopt once it gives up.
    template <bool kOpenEnd, bool kMemo>
    std::optional<Outcome> RunOnce(std::u16string_view subject, std::size_t start, std::size_t end,
                                   std::span<std::int32_t> slots);

    struct Frame {
        std::uint32_t target;  // kChoice: pc to resume; otherwise the value index to restore
        std::int32_t value;    // kChoice: position; otherwise the old value
    };
    static constexpr std::uint32_t kRestoreBit = 0x80000000u;

    const Program& program_;
    bool memo_from_start_ = false;
    std::shared_ptr<const SpanCapturePlan> plan_;
    // Known end: a row of window bits per state. Open end: a row of memo_count bits per position
    // from the window's start, so that the rows a run reached are one prefix, cleared by the
    // next run (a window is mostly longer than the match found in it).
    std::vector<std::uint64_t> visited_;
    std::size_t dirty_words_ = 0;
    std::size_t last_extent_ = 0;
    std::vector<std::int32_t> values_;
    std::vector<Frame> stack_;
    std::uint64_t steps_ = 0;
};

}  // namespace vantello::engine
