// A one-pass matcher (as RE2's onepass.cc): for programs where, from any state and with the next
// unit known, at most one path can still lead to a match, it fills the captures in one forward
// scan from a given start, with no backtracking and no visited set. The program's states are the
// places right after a consuming instruction (and the start); each state has a row of cells, one
// per unit class (the lazy DFA's classes) and one for the end of the subject, that say which
// state follows, which group marks to set before consuming the unit, and whether the match ends
// there. A plan is refused (null) when some state reaches two consuming instructions that accept
// a same unit class in its closure (a choice the next unit does not decide), when an assertion's
// outcome depends on a unit the state does not know (^ or \b after an instruction that accepts
// both line breaks or word units and others), or when the table would grow past its bound.
//
// Leftmost-first order is kept exactly: the closure of a cell is explored in the order the
// backtracker would try it; a Match reached there ends the exploration (later paths are never
// tried), and a Match reached after the consuming path is the match to fall back to when that
// path fails later on. The cell's group marks are those met along the winning path, in order, so
// captures come out as the backtracker's (last iteration of a loop, unset groups -1).
// Tested by tests/engine/semantics_test.cpp (forced on every row whose program it takes) and
// tests/engine/one_pass_test.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/matchers/span_captures.h"
#include "engine/program/program.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {

struct OnePassPlan {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // Past this many cells (states x columns) the plan is refused: the table stays a few MB.
    static constexpr std::size_t kMaxCells = std::size_t(1) << 18;
    // Past this many instructions visited by the closures the plan is refused too: a large
    // program with many classes would otherwise slow every compile down.
    static constexpr std::uint64_t kMaxBuildSteps = std::uint64_t(1) << 22;

    struct Cell {
        std::uint32_t next = kNone;  // the row (offset in cells) after this unit; kNone: none
        std::uint16_t marks = 0;     // group marks before consuming (index into mark_lists)
        std::uint16_t match = 0;     // 0: no match here; else 1 + index of its group marks
    };

    std::vector<std::uint8_t> class_of;  // per code unit
    std::uint32_t columns = 0;           // the classes, then one for the end of the subject
    std::vector<Cell> cells;             // row-major: state x columns
    // The start state's row (offset in cells) by what precedes the start: another unit, a word
    // unit, a line break (or nothing: the start of the subject).
    std::uint32_t start_after_other = 0, start_after_word = 0, start_after_line = 0;
    // Group marks: lists of the capture slots to set to the position (2 * group for a group's
    // start, 2 * group + 1 for its end), each ended by kNone; list 0 is empty. A start is
    // written at once, not kept pending until the group's end as the backtracker does: a
    // one-pass scan never comes back to an earlier iteration, and a match it falls back to
    // has its values copied when it is reached.
    std::vector<std::uint32_t> marks;
    std::vector<std::uint32_t> mark_lists;  // per list: its first entry in `marks`
    // Per list, what every step writes without a branch on whether it has marks: its first
    // two slots (bits 0-15 and 16-31; the scratch slot, SlotCount(), for a mark it lacks), and
    // bit 32 when it has more (then written from the list). Plans need SlotCount() < 0xFFFF.
    std::vector<std::uint64_t> first_marks;
    static constexpr std::uint64_t kMoreMarks = std::uint64_t(1) << 32;
    std::uint32_t max_marks = 0;  // the longest list: a step's most work
    // Loop states ([^;]+): a state whose row sends every unit but a few (at most four) back to
    // itself with no marks and no match. Once the scan loops there, it skips to the next of
    // those units with a vectorised search. skip_of_row: per row offset, 0 or 1 + its index in
    // skips.
    std::vector<std::uint16_t> skip_of_row;
    std::vector<UnitChoice> skips;

    // The plan for `program`, or null when it is not one-pass (or not a DFA program).
    static std::shared_ptr<const OnePassPlan> For(const Program& program);
};

class OnePass {
  public:
    OnePass(const Program& program, std::shared_ptr<const OnePassPlan> plan);

    // The leftmost-first match that starts at `start`, reading within [start, window_end) only.
    // kUnsure: the scan needed the unit at window_end (< subject.size()), so the answer is not
    // known. The contract of SpanCaptures::MatchFrom, whose outcomes it shares, except that
    // `slots` may be written on the other outcomes too (a match the scan went on past).
    using Outcome = SpanCaptures::Outcome;
    Outcome MatchFrom(std::u16string_view subject, std::size_t start, std::size_t window_end,
                      std::span<std::int32_t> slots);

    std::uint64_t steps() const noexcept { return steps_; }
    // Units from the start of the last MatchFrom to the furthest position it reached.
    std::size_t last_extent() const noexcept { return last_extent_; }

  private:
    void ApplyMarks(std::uint32_t list, std::int32_t pos, std::int32_t* values) const;

    const Program& program_;
    std::shared_ptr<const OnePassPlan> plan_;
    std::vector<std::int32_t> values_;
    std::uint64_t steps_ = 0;
    std::size_t last_extent_ = 0;
};

}  // namespace vantello::engine
