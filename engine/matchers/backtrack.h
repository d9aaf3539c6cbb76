// The backtracking matcher: ECMAScript 3 semantics on an explicit, heap-allocated stack.
// Tested by tests/engine/semantics_test.cpp and linearity_test.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/matchers/backref_memo.h"
#include "engine/program/program.h"
#include "engine/simd/range_scan.h"
#include "engine/syntax/canonicalize.h"

namespace vantello::engine {

class LookaheadTable;

// Visited sets above this many bits are not built by default: the strategy gives such searches
// to the Pike VM, whose memory is bounded by the program size. SearchLimits::memo_bits overrides
// it.
inline constexpr std::uint64_t kDefaultMaxMemoBits = std::uint64_t(1) << 23;

class Backtracker {
  public:
    // memoise: keep a set of failed states. Without backreferences a visited bit per state, from
    // the start; with them a set keyed by the captures too (backref_memo.h), from the moment
    // more than `keyed_memo_after` steps have run (most such searches never get there, and
    // they are cheaper without it).
    // step_budget: Error(kErrTooComplex) once more work than this is spent (instructions run
    // plus units compared by backreferences).
    // lookaheads: outcomes of the lookaheads on this subject (null or unusable: bodies are run).
    Backtracker(const Program& program, std::u16string_view subject, bool memoise,
                std::uint64_t step_budget, LookaheadTable* lookaheads = nullptr,
                std::uint64_t keyed_memo_after = 0);
    ~Backtracker();
    Backtracker(const Backtracker&) = delete;
    Backtracker& operator=(const Backtracker&) = delete;

    // One attempt anchored at `start`. On success fills `slots` (2 * (groups + 1) entries).
    // Attempts may be made at any starts, in any order: the visited set stays valid.
    bool MatchAt(std::uint32_t start, std::span<std::int32_t> slots);

    // The first position at or after `from` where an attempt gets past the tests every match
    // starts with (an optional \b or \B, then one unit), npos when there is none; `from` itself
    // when the program starts otherwise. Each position passed over counts one step, as the
    // failed attempt there would have.
    std::size_t NextStart(std::size_t from);

    // The first match that starts in [from, last_start], found by NextStart and MatchAt: the
    // loop of a search that needs no other scan for its starts.
    bool FindMatch(std::size_t from, std::size_t last_start, std::span<std::int32_t> slots);

    std::uint64_t steps() const noexcept { return steps_; }
    // Whether NextStart scans for the units every match starts with (it then finds no fewer
    // positions than a scan for those units alone would skip to).
    bool ScansEntryUnits() const noexcept { return has_entry_units_; }

    // Size in bits of the visited set for this program and subject length.
    static std::uint64_t MemoBits(const Program& program, std::size_t subject_length);

    // Whether the memoised backtracker runs this search within `max_bits` of visited set: the
    // program has no backreferences (with them the captures decide success and nothing can be
    // memoised) and its visited set for the subject fits.
    static bool CanMemoise(const Program& program, std::size_t subject_length,
                           std::uint64_t max_bits = kDefaultMaxMemoBits);

  private:
    struct Frame {
        std::uint32_t word;  // kind in the top four bits, payload below
        std::int32_t pos;
    };
    // kLazy (payload: the Split of a lazy one-unit loop, pos: where its continuation was tried);
    // kLazyRun, the same with the keyed memo, sits on a kRunRecord (pos: the run's low position);
    // kRun (payload: the unit instruction of a greedy one-unit loop, pos: the next position to go
    // on from) sits on a kRunLow (pos: the lowest such position; payload 1 when a kRunRecord
    // sits below it: the keyed memo's record of the run, pos: the run's end); see RunLoop in
    // backtrack.cpp.
    enum Kind : std::uint32_t {
        kChoice,
        kUndo,
        kVisited,
        kLookPositive,
        kLookNegative,
        kRun,
        kRunLow,
        kRunRecord,
        kLazy,
        kLazyRun
    };
    // Payloads stay below 2^28: pcs and memo slots (kMaxProgramSize x (kMaxContextDepth + 1)),
    // value indexes, keyed-memo entries (below 2^24).
    static constexpr std::uint32_t kKindShift = 28;
    static constexpr std::uint32_t kPayloadMask = (1u << kKindShift) - 1;
    static Frame MakeFrame(Kind kind, std::uint32_t payload, std::int32_t pos) {
        return Frame{(std::uint32_t(kind) << kKindShift) | payload, pos};
    }
    static Kind KindOf(Frame f) { return Kind(f.word >> kKindShift); }
    static std::uint32_t PayloadOf(Frame f) { return f.word & kPayloadMask; }

    // How failed states are remembered: not at all, a bit per state, or keyed by captures too.
    enum class Memo { kOff, kBits, kKeyed };
    enum class Outcome { kFailed, kMatched, kStartKeyedMemo };
    // The matching loop from (pc, pos) of the attempt at `start`, specialised on the memo and on
    // whether lookahead bodies with captures run (summaries). kStartKeyedMemo: the loop stopped
    // at (resume_pc_, resume_pos_) for the keyed memo to take over.
    template <Memo kMemo, bool kBodies>
    Outcome Attempt(std::uint32_t start, std::uint32_t pc, std::int32_t pos,
                    std::span<std::int32_t> slots);
    void StartKeyedMemo();
    template <Memo kMemo>
    bool RunLoop(std::uint32_t& pc, std::int32_t& pos);
    // The highest position in [low, from] where the test after the loop at `unit_pc` can pass
    // (low - 1: none).
    std::int32_t LastExit(std::uint32_t unit_pc, std::int32_t from, std::int32_t low);
    bool Passes(std::uint32_t pc, std::int32_t pos);
    // The test a backreference makes of its first unit (Passes), read from the captures once:
    // where the captured text's first unit stands (in any case with IgnoreCase) and the rest
    // fits; anywhere when nothing or nothing but the empty text is captured.
    struct BackRefStart {
        BackRefStart(const Backtracker& bt, const Inst& backref)
            : fold(backref.op == Opcode::kBackRefFold) {
            const std::int32_t begin = bt.values_[2 * backref.a];
            const std::int32_t end = bt.values_[2 * backref.a + 1];
            any = begin < 0 || end <= begin;
            if (any) return;
            last = bt.length_ - (end - begin);
            want = bt.subject_[std::size_t(begin)];
        }
        bool At(const char16_t* text, std::int32_t j) const {
            return any || (j <= last && (text[j] == want ||
                                         (fold && Canonicalize(text[j]) == Canonicalize(want))));
        }
        bool fold, any = false;
        std::int32_t last = 0;
        char16_t want = 0;
    };
    // The instruction whose states a loop's run passes through: x for x+, the Split for x*.
    std::uint32_t RunStatePc(std::uint32_t unit_pc) const {
        return program_.code[unit_pc + 1].op == Opcode::kSplit ? unit_pc : unit_pc - 1;
    }
    // A lazy one-unit loop's Split at pc reached at pos (unmemoised): goes on after the loop at
    // the first position from pos where its continuation can start, leaving a kLazy frame to
    // resume from; false when the loop stops first.
    bool LazyEnter(std::uint32_t& pc, std::int32_t& pos);
    // The first position from q on where the continuation of the lazy loop at `split` can start,
    // passing over units the loop takes; -1 when the loop stops first. Counts the steps.
    std::int32_t LazyNext(std::uint32_t split, std::int32_t q);
    // LazyNext's scan: `found` tells whether the continuation can start at the position returned;
    // otherwise the loop stopped there (cannot take its unit) or, with kBounded, reached `bound`.
    template <bool kBounded>
    std::int32_t LazyScan(std::uint32_t split, std::int32_t q, std::int32_t bound, bool& found);
    // Pushes the kLazy frame and records the loop's tail at `at`.
    void GoOnAfterLazy(std::uint32_t split, std::int32_t at);
    void RecordLazyTail(std::uint32_t split, std::int32_t at);
    // Keyed memo: the lazy one-unit loop's Split at pc, reached at pos outside every empty check
    // region, as one run (see backtrack.cpp); false when the loop stops first or its states are
    // known.
    bool EnterLazyRun(std::uint32_t& pc, std::int32_t& pos);
    // The lazy run of the kLazyRun frame `lazy`, just popped, failed where it tried its
    // continuation: goes on from the next position where the continuation can start, the frame
    // pushed again; false when the run is over (its kRunRecord popped too).
    bool ResumeLazyRun(Frame lazy, std::uint32_t& pc, std::int32_t& pos);
    void SetUpLazyLoops();
    std::uint32_t TailEnd(std::uint32_t pc) const;
    // Keeps the run of the loop at unit_pc over [low, end] as entered (keyed memo); its record.
    std::uint32_t KeepRun(std::uint32_t unit_pc, std::int32_t low, std::int32_t end);
    bool Backtrack(std::uint32_t& pc, std::int32_t& pos);
    bool EnterState(std::uint32_t pc, std::int32_t pos);  // false: already known to fail
    bool EnterKeyedState(std::uint32_t pc, std::int32_t pos);
    // With nothing on the stack no path can come back to the old value (failing ends the
    // attempt): no undo frame, and the next attempt starts from cleared values.
    void SetValue(std::uint32_t index, std::int32_t value) {
        if (stack_.empty()) {
            dirty_values_ = true;
        } else {
            stack_.push_back(MakeFrame(kUndo, index, values_[index]));
        }
        values_[index] = value;
    }
    // GroupStart, GroupEnd and SetMark: record the position (undone on backtracking too: a
    // failed later iteration must not leave its start behind for an earlier iteration's
    // GroupEnd).
    void Record(const Inst& in, std::int32_t pos) {
        if (in.op == Opcode::kGroupStart) {
            SetValue(program_.PendingStart(in.a), pos);
        } else if (in.op == Opcode::kGroupEnd) {
            SetValue(2 * in.a, values_[program_.PendingStart(in.a)]);
            SetValue(2 * in.a + 1, pos);
        } else {
            SetValue(program_.Register(in.a), pos);
        }
    }
    // A counted repeat's count (Program::counters), kept in its register as the bits of an
    // unsigned value: counts go up to the repeat's max, which may pass INT32_MAX.
    std::uint32_t CountIndex(std::uint32_t counter) const {
        return program_.Register(program_.counters[counter].reg);
    }
    std::uint32_t Count(std::uint32_t counter) const {
        return std::uint32_t(values_[CountIndex(counter)]);
    }
    std::uint64_t Bit(std::uint32_t slot, std::int32_t pos) const {
        return std::uint64_t(pos) * memo_slots_ + slot;
    }
    void Unmark(std::uint32_t slot, std::int32_t pos) {
        const std::uint64_t bit = Bit(slot, pos);
        visited_[bit >> 6] &= ~(std::uint64_t(1) << (bit & 63));
    }
    // Clears the bits of the states that frame `i` (visited or run) keeps on the current path.
    void UnmarkFrame(std::size_t i);
    bool LookEnd(std::uint32_t& pc, std::int32_t& pos);
    bool BackRefMatches(std::uint32_t pc, std::int32_t& pos);
    std::uint32_t MemoSlot(std::uint32_t pc, std::int32_t pos) const;  // kNone: context too deep
    void SetUpBodies();
    void SetUpRuns();
    bool ApplySummary(std::uint32_t pc, std::int32_t pos);
    void RecordSummaries(std::size_t barrier, std::uint32_t body);

    // Positive lookahead bodies with capturing groups (run for their captures). The first
    // successful path from a body state depends on the state only, so its effect on the values
    // is kept per state (summary) and replayed when the state is entered again: each body state
    // runs at most once, which keeps `(?=(a*))` linear. Summary entries, one per `writable`
    // index: kUnwritten, a value >= 0, or kFromPending (a group's start taken from its pending
    // start as it was on entering the state).
    struct Body {
        std::uint32_t end;                    // its LookEnd
        std::vector<std::uint32_t> writable;  // value indices the body can set
        std::vector<std::uint32_t> position;  // per value index: its place in `writable`
    };
    static constexpr std::int32_t kUnwritten = -1;
    static constexpr std::int32_t kFromPending = -2;
    static constexpr std::size_t kMaxSummaryValues = std::size_t(1) << 22;
    std::vector<Body> bodies_;
    std::vector<std::uint32_t> body_of_;  // per pc: index into bodies_ of its innermost body
    std::vector<std::uint32_t>
        body_at_end_;  // per LookEnd pc: its index into bodies_ (kNone: none)
    std::unordered_map<std::uint64_t, std::uint32_t>
        summary_at_;  // memo bit -> offset in summaries_
    std::vector<std::int32_t> summaries_;
    std::vector<std::int32_t> scratch_;
    std::vector<unsigned char> written_;

    const Program& program_;
    std::u16string_view subject_;
    LookaheadTable* lookaheads_;
    std::int32_t length_;
    std::uint64_t step_budget_;
    // The step count at which the loop stops to check: the budget, or earlier the moment the
    // keyed memo starts.
    std::uint64_t step_check_;
    std::unique_ptr<BackrefMemo> keyed_;  // programs with backreferences, once started
    bool keyed_allowed_ = false;
    std::uint32_t resume_pc_ = 0;
    std::int32_t resume_pos_ = 0;
    std::uint64_t memo_slots_;
    std::uint64_t steps_ = 0;
    // Per pc: 1 for the unit instruction of a greedy one-unit loop (x+: x then Split(x, x + 2);
    // unmemoised also x*: Split(x, x + 2), x, Jump back) that RunLoop may take in one go.
    std::vector<unsigned char> run_;
    // Per such pc: the first instruction after the loop that tests the text (a unit, an assertion,
    // a lookahead the table decides or a backreference's first unit), past instructions that
    // only record positions; the loop goes on only from positions where it passes. kNone: no
    // such test.
    std::vector<std::uint32_t> exit_test_;
    // Per such pc, 1 when only the loop's last position can pass that test (the test's units,
    // or for \b the word units, lie on one side of the loop's): every position inside the run
    // is followed by a unit the loop took, so giving units back cannot help and the loop
    // leaves no run frame to give them back from (memoised, one that only unmarks).
    std::vector<unsigned char> single_exit_;
    // Per such pc: the first instruction after the loop that is not a GroupStart, GroupEnd or
    // SetMark kept out of the memo; RunLoop records those itself and goes on from there.
    std::vector<std::uint32_t> tail_end_;
    // Per such pc: its units in scans_ when they form a few ranges (kNone otherwise), so that
    // the loop runs eight units at a time when it is not memoised.
    std::vector<std::uint32_t> run_scan_;
    // Per such pc: the memo slot of the loop's states (x's for x+, the Split's for x*), kNone
    // when they are not memoised.
    std::vector<std::uint32_t> run_slot_;
    // Per pc whose states such a run passes through (x of x+, the Split of x*): the loop's unit
    // pc, kNone otherwise.
    std::vector<std::uint32_t> runs_through_;
    std::vector<UnitRanges> scans_;
    // Per such pc, unmemoised: the last run it scanned, [low, end] (end: the first unit it could
    // not take, or the text's end). A run from a position inside it ends at the same place, so
    // a loop tried from every start of a long run (`(?=(a+))` at each `a`) reads it once.
    std::vector<std::int32_t> run_low_, run_end_;
    // Per backreference: the first instruction after it that tests the text, past instructions
    // that only record positions (kNone: none). Where that test fails at the end the captured
    // text would reach, the backreference fails without comparing it: `(a*)\1b` compares only
    // captures followed by a `b`.
    std::vector<std::uint32_t> after_backref_;
    // Per run pc without an exit test whose loop closes a group that a backreference right
    // after compares (`(a*)\1b`): that backreference, kNone otherwise. Going on from q, the
    // group holds [its start, q) and the test after the backreference must pass where its
    // copy would end; LastExit skips the positions where it cannot, one step each.
    std::vector<std::uint32_t> own_backref_;
    // Per Split of a lazy one-unit loop (x*?: Split(after, x), x, Jump back; x+?: x, then
    // Split(after, x)): its unit's pc, kNone otherwise; with its continuation's first test and
    // the end of the instructions before it that only record positions, as for exit_test_ and
    // tail_end_. Unmemoised, the loop goes unit by unit without a choice frame per unit.
    std::vector<std::uint32_t> lazy_unit_;
    std::vector<std::uint32_t> lazy_test_;
    std::vector<std::uint32_t> lazy_tail_end_;
    // Per such Split whose continuation starts with a backreference (case-sensitive): the units
    // that stop the loop in scans_ when they form a few ranges, kTakesEveryUnit when there are
    // none ([\s\S]*?), kNone otherwise.
    std::vector<std::uint32_t> lazy_stop_;
    static constexpr std::uint32_t kTakesEveryUnit = Program::kNone - 1;
    // The same for the program's start: an attempt where it fails ends before it begins.
    std::uint32_t entry_test_ = Program::kNone;
    // What NextStart scans for: the assertion at the start (kMatch: none) and the units the
    // first consuming instruction accepts; has_entry_units_ false: no scan.
    Opcode entry_assertion_ = Opcode::kMatch;
    CharClass entry_units_;
    bool has_entry_units_ = false;
    UnitRanges entry_ranges_;
    bool has_entry_ranges_ = false;
    std::size_t entry_passed_at_ = std::u16string_view::npos;  // NextStart's last answer
    // NextStart's block of \b or \B answers (UnitRanges::WordEdgeBits) and where it begins.
    std::size_t edge_base_ = std::u16string_view::npos;
    std::uint64_t edge_bits_ = 0;
    std::uint64_t edge_words_ = 0;  // the block's word units
    void SetUpEntry();
    bool EntryHolds(std::size_t pos) const;  // has_entry_units_: the entry's tests pass at pos
    bool SingleExit(std::uint32_t unit_pc, std::uint32_t test_pc) const;
    std::uint32_t OwnBackref(std::uint32_t pc) const;
    std::uint32_t FirstTest(std::uint32_t pc, bool backrefs = false) const;
    bool dirty_values_ = false;
    std::vector<std::int32_t> values_;
    std::vector<Frame> stack_;
    struct FreeDeleter {
        void operator()(std::uint64_t* p) const noexcept;
    };
    std::unique_ptr<std::uint64_t[], FreeDeleter> visited_;  // null: no memoisation
    // Keyed memo: per Split of a lazy one-unit loop, the memoised instruction whose key and slot
    // its run records use (the Split of x*?, x of x+?, where the loop's states are reached from
    // outside).
    std::vector<std::uint32_t> lazy_state_;

    // Programs whose attempts never choose between paths (backtrack_plan.cpp): without a visited
    // set, an attempt runs as a list of steps, with no stack, no memo and no budget test per
    // instruction.
    struct PlanStep {
        enum Kind : std::uint8_t { kUnit, kRun, kAssert, kBackRef, kMatch };
        // How a greedy loop's one position to go on from is found (kRun): its end where the test
        // after it passes there, where the captured text's first unit stands there, or its end.
        enum Exit : std::uint8_t { kExitTest, kExitBackRef, kExitAtEnd };
        Kind kind;
        Exit exit = kExitTest;
        const Inst* in = nullptr;    // the instruction (kRun: the loop's unit)
        const Inst* head = nullptr;  // the records before it: [head, in)
        // kRun: the loop's units as ranges (null: tested one by one), the test after it, and
        // its tail of records [in + 2, tail_end).
        const UnitRanges* scan = nullptr;
        const Inst* test = nullptr;
        const Inst* tail_end = nullptr;
        bool unit_known = false;  // kUnit, kRun: the unit at the position is known to be taken
        // kRun over \w from a start NextStart found: its end read from NextStart's block.
        bool words_in_block = false;
    };
    enum class PlanOutcome { kFailed, kMatched, kUndecided };
    std::vector<PlanStep> plan_;  // empty: attempts run instruction by instruction
    // The plan for a start where NextStart has just found the program's first tests passing:
    // without a leading \b or \B, its first unit known to be taken; the steps it leaves out.
    std::vector<PlanStep> entry_plan_;
    std::uint64_t entry_skipped_ = 0;
    bool plan_resets_ = false;  // a backreference may read a group the attempt has not recorded
    void SetUpPlan();
    // One attempt by the plan; kUndecided where the plan cannot tell (a loop whose exit the
    // captures make ambiguous, or the keyed memo due): the caller runs the attempt anew by the
    // instructions.
    PlanOutcome RunPlan(std::uint32_t start, std::span<std::int32_t> slots);
    // MatchAt past the start's first tests: by the plan, and when it cannot tell by the
    // instructions.
    bool MatchByPlan(std::uint32_t start, std::span<std::int32_t> slots);
    // FindMatch by the plan from `start` on, while the keyed memo has not started (then
    // false, `start` where the search goes on).
    bool FindByPlan(std::size_t& start, std::size_t last_start, std::span<std::int32_t> slots);
    // MatchAt past the start's first tests and the plan.
    bool MatchByInstructions(std::uint32_t start, std::span<std::int32_t> slots);
};

inline std::size_t Backtracker::NextStart(std::size_t from) {
    if (!has_entry_units_ || from >= subject_.size()) return from;
    const char16_t* const text = subject_.data();
    const std::size_t n = subject_.size();
    const CharClass& units = entry_units_;
    std::size_t i = from;
    if (has_entry_ranges_ && entry_assertion_ == Opcode::kMatch) {
        i = entry_ranges_.Find(text, i, n);
    } else if (has_entry_ranges_) {
        // The answers for the 64-position block of i, kept: a search asks once per word.
        for (;;) {
            const std::size_t base = i & ~std::size_t(63);
            if (base != edge_base_) {
                edge_bits_ = entry_ranges_.WordEdgeBits(
                    text, base, n, entry_assertion_ == Opcode::kWordBoundary, &edge_words_);
                edge_base_ = base;
            }
            const std::uint64_t ahead = edge_bits_ & (~std::uint64_t(0) << (i - base));
            if (ahead) {
                i = base + std::size_t(std::countr_zero(ahead));
                break;
            }
            i = base + 64;
            if (i >= n) {
                i = n;
                break;
            }
        }
    } else if (entry_assertion_ == Opcode::kMatch) {
        while (i < n && !units.Contains(text[i])) ++i;
    } else {
        // \b holds where the units on both sides differ in being word units, \B where not.
        const bool boundary = entry_assertion_ == Opcode::kWordBoundary;
        bool before = i > 0 && IsWordUnit(text[i - 1]);
        for (; i < n; ++i) {
            const bool word = IsWordUnit(text[i]);
            if ((word != before) == boundary && units.Contains(text[i])) break;
            before = word;
        }
    }
    steps_ += i - from;
    if (i >= n) return std::u16string_view::npos;
    entry_passed_at_ = i;
    return i;
}

}  // namespace vantello::engine
