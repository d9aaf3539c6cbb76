// The backtracker executes the program depth-first. Its stack holds five kinds of frames:
//   choice      (pc, position) to resume when the current path fails;
//   undo        (value index, old value) to restore a capture or loop register;
//   visited     (memo slot, position) of a state entered on the current path;
//   lookahead   barrier (continuation pc, position) of a running lookahead body;
//   run         a greedy one-unit loop's positions still to go on from (two frames, RunLoop).
//
// Linear time without backreferences. A state is (pc, position, context). Without
// backreferences the captures never influence success, so whether a state can reach Match (or,
// inside a lookahead body, that body's LookEnd) depends only on:
//   - pc and position;
//   - for every check region (a loop iteration whose emptiness is tested, see compiler.cpp) that
//     contains pc, whether the iteration has consumed nothing yet, i.e. register == position.
//     Registers of enclosing regions were set earlier on the same path, and positions never
//     decrease along a path at one lookahead level, so outer registers <= inner registers <=
//     position: the equalities hold for the k innermost regions and fail for the rest, and k
//     (0..depth) is the whole context. A CheckProgress whose register is below the position
//     always passes, whatever the register's exact value.
//   - nothing about the loops outside a lookahead body, for states inside it (the body ends at
//     its own LookEnd, and the compiler starts its region chain afresh there).
// Hence once a state has been entered and its whole subtree explored without success, entering
// it again must fail too, from any start position: the visited bit records that. A state still
// on the current path when success is reached did succeed; at that moment (LookEnd of a body, or
// Match) its visited frames are still on the stack and their bits are cleared, so the set only
// ever holds failed states and can be reused by later attempts and searches.
// Only the instructions that can be reached in more than one way are memoised (compiler.cpp,
// LayOutMemo); with at most one entry per (memo slot, position) the work is
// O(program size x subject length). The bits of one position lie together (position-major).
// A greedy one-unit loop (x+, and x* when unmemoised) takes its units in one go and leaves one
// run frame that gives them back one at a time (RunLoop), to the positions where the test after
// the loop can pass (`[\s\S]*\1` only before the captured text's first unit); when that test
// cannot pass inside its run (`\w+\s`, `\w+\b`) only the run's end is tried and nothing is
// left to give back, and the positions the loop's tail records (GroupEnd and the like) are
// recorded by RunLoop itself.
// Unmemoised, a lazy one-unit loop (x*?, x+?) passes over the units where its continuation
// cannot start (its first test, as above) without a choice frame per unit, and leaves one frame
// to go on from where the continuation failed (LazyEnter, kLazy).
// Unmemoised, a loop over a few unit ranges is scanned eight units at a time (range_scan.h).
// The search for the next start where the program's first \b or \B and unit pass (NextStart)
// reads the answers of 64 positions at a time. A program whose attempts never choose
// (`\b(\w+)\s+\1\b`: each loop has one way on) runs each attempt as a list of steps, with no
// stack (backtrack_plan.cpp). Lookaheads are decided by a LookaheadTable (one right-to-left
// pass, lookahead_table.cpp) instead of running their bodies: a body that succeeds would
// otherwise be re-explored at every position it is tried from, up to its length each time. Only
// a positive lookahead with capturing groups still runs its body, where the table says it
// succeeds, to find its captures. Its successful paths leave a summary per memoised state (what
// the rest of the path writes, see Body in backtrack.h); a later run that enters such a state
// replays the summary and ends the body there, so each body state runs once in all.
//
// With backreferences the captures matter: a state's outcome also depends on the text of the
// groups a later backreference compares and on the pending starts a later GroupEnd copies
// (BackrefKeyShapes). Once a search has run more than a few steps per unit, failed states are
// kept in a set keyed by those too (backref_memo.h); the same argument then holds with the key
// in place of (pc, position, context), and the work is polynomial instead of exponential: for a
// fixed pattern the keys are bounded by a power of the subject length. A greedy one-unit loop
// enters its whole run as one record: the loop's states from the run's low position to its end,
// with the key of the moment (a run ends at the first unit the loop cannot take, so another run
// of the loop from inside it ends there too). The record holds the states as entered while the run
// is on the path, keeps them when every exit has failed, and lets go of those up to the exit a
// successful path took (UnmarkFrame), as the states' own entries would. A lazy one-unit loop
// keeps its run the same way, the record growing as the run goes on (EnterLazyRun). The work
// bound of the search (step_budget) remains the last guard, for patterns whose keys are too many;
// it counts the units each backreference compares, and a lookup in a keyed set grown past the
// caches as the dozens of steps its memory wait lasts (BackrefMemo::ExtraLookupCost).
#include "engine/matchers/backtrack.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/check.h"
#include "engine/error.h"
#include "engine/matchers/lookahead_table.h"
#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/syntax/canonicalize.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

void Backtracker::FreeDeleter::operator()(std::uint64_t* p) const noexcept {
    std::free(p);
}

std::uint64_t Backtracker::MemoBits(const Program& program, std::size_t subject_length) {
    return std::uint64_t(program.memo_slots) * (std::uint64_t(subject_length) + 1);
}

bool Backtracker::CanMemoise(const Program& program, std::size_t subject_length,
                             std::uint64_t max_bits) {
    return !program.has_backrefs && !program.has_counters() &&
           MemoBits(program, subject_length) <= max_bits;
}

Backtracker::Backtracker(const Program& program, std::u16string_view subject, bool memoise,
                         std::uint64_t step_budget, LookaheadTable* lookaheads,
                         std::uint64_t keyed_memo_after)
    : program_(program),
      subject_(subject),
      lookaheads_(lookaheads && lookaheads->usable() ? lookaheads : nullptr),
      length_(std::int32_t(subject.size())),
      step_budget_(step_budget),
      step_check_(step_budget),
      memo_slots_(program.memo_slots),
      values_(program.ValueCount(), -1) {
    // A state's outcome depends on the counts of the counted repeats around it too, which no
    // memo key holds: such programs run without memo, under the step budget.
    if (program.has_counters()) memoise = false;
    if (memoise && program.has_backrefs) {
        keyed_allowed_ = subject.size() <= BackrefMemo::kMaxSubjectLength;
        if (keyed_allowed_) step_check_ = std::min(step_budget, keyed_memo_after);
    } else if (memoise) {
        const std::uint64_t words = (MemoBits(program, subject.size()) + 63) / 64;
        // calloc: large zeroed blocks come straight from fresh pages, no clearing pass.
        visited_.reset(
            static_cast<std::uint64_t*>(std::calloc(words ? words : 1, sizeof(std::uint64_t))));
        if (!visited_) throw std::bad_alloc();
        if (lookaheads_) SetUpBodies();
    }
    SetUpRuns();
    SetUpLazyLoops();
    entry_test_ = FirstTest(0);
    SetUpEntry();
    SetUpPlan();
    stack_.reserve(64);
    if (keyed_allowed_ && keyed_memo_after == 0) StartKeyedMemo();
}

void Backtracker::StartKeyedMemo() {
    keyed_ = std::make_unique<BackrefMemo>(program_, subject_);
    step_check_ = step_budget_;
}

void Backtracker::SetUpRuns() {
    const std::size_t size = program_.code.size();
    run_.assign(size, 0);
    exit_test_.assign(size, Program::kNone);
    single_exit_.assign(size, 0);
    tail_end_.assign(size, Program::kNone);
    run_scan_.assign(size, Program::kNone);
    run_slot_.assign(size, Program::kNone);
    runs_through_.assign(size, Program::kNone);
    run_low_.assign(size, -1);
    run_end_.assign(size, -2);
    after_backref_.assign(size, Program::kNone);
    own_backref_.assign(size, Program::kNone);
    const std::vector<Inst>& code = program_.code;
    for (std::uint32_t pc = 0; pc + 1 < size; ++pc)
        if (code[pc].op == Opcode::kBackRef || code[pc].op == Opcode::kBackRefFold)
            after_backref_[pc] = FirstTest(pc + 1);
    for (std::uint32_t pc = 0; pc + 2 < size; ++pc) {
        const Inst& next = code[pc + 1];
        if (!IsConsuming(code[pc].op)) continue;
        // x+ is x, Split(x, x + 2): the loop's states are x's, and the Split must be reached
        // from x alone. x* is Split(x, x + 2), x, Jump back: its states are the Split's, x and
        // the Jump being reached from the Split alone. Either way the loop goes on at pc + 2.
        const bool plus = next.op == Opcode::kSplit && next.a == pc && next.b == pc + 2 &&
                          program_.memo_base[pc + 1] == Program::kNone;
        const bool star = pc > 0 && code[pc - 1].op == Opcode::kSplit && code[pc - 1].a == pc &&
                          code[pc - 1].b == pc + 2 && next.op == Opcode::kJump &&
                          next.a == pc - 1 && program_.memo_base[pc] == Program::kNone &&
                          program_.memo_base[pc + 1] == Program::kNone;
        if (!plus && !star) continue;
        const std::uint32_t slot = program_.memo_base[plus ? pc : pc - 1];
        // Memoised, a run marks each position it passes as it goes; the Split's state at the
        // run's end also holds the way out, so x* runs one unit at a time there.
        if (visited_ && (slot == Program::kNone || star)) continue;
        // States of a body that runs for its captures need their own visited frames (summaries).
        if (!body_of_.empty() && body_of_[pc] != Program::kNone) continue;
        run_[pc] = 1;
        run_slot_[pc] = slot;
        runs_through_[plus ? pc : pc - 1] = pc;
        exit_test_[pc] = FirstTest(pc + 2, true);
        if (exit_test_[pc] == Program::kNone) own_backref_[pc] = OwnBackref(pc + 2);
        single_exit_[pc] = exit_test_[pc] != Program::kNone && SingleExit(pc, exit_test_[pc]);
        tail_end_[pc] = TailEnd(pc + 2);
        UnitRanges ranges;
        if (ranges.Assign(AcceptedUnits(program_, program_.code[pc]))) {
            run_scan_[pc] = std::uint32_t(scans_.size());
            scans_.push_back(ranges);
        }
    }
}

// The backreference that the instructions from pc lead to when they only record positions and
// close its group (without opening it again), and a test follows it; kNone otherwise.
std::uint32_t Backtracker::OwnBackref(std::uint32_t pc) const {
    const std::vector<Inst>& code = program_.code;
    const std::uint32_t from = pc;
    while (code[pc].op == Opcode::kGroupStart || code[pc].op == Opcode::kGroupEnd ||
           code[pc].op == Opcode::kSetMark)
        ++pc;
    if (code[pc].op != Opcode::kBackRef && code[pc].op != Opcode::kBackRefFold)
        return Program::kNone;
    if (after_backref_[pc] == Program::kNone) return Program::kNone;
    bool closes = false;
    for (std::uint32_t q = from; q < pc; ++q) {
        if (code[q].op == Opcode::kGroupStart && code[q].a == code[pc].a) return Program::kNone;
        if (code[q].op == Opcode::kGroupEnd && code[q].a == code[pc].a) closes = true;
    }
    return closes ? pc : Program::kNone;
}

// Whether the test at test_pc fails after every unit the loop at unit_pc takes: a unit the
// loop cannot take, or \b where the loop takes only word units or only other units (both sides
// of a position inside the run are then alike).
bool Backtracker::SingleExit(std::uint32_t unit_pc, std::uint32_t test_pc) const {
    const CharClass loop = AcceptedUnits(program_, program_.code[unit_pc]);
    const Inst& test = program_.code[test_pc];
    if (IsConsuming(test.op)) return !loop.Intersects(AcceptedUnits(program_, test));
    if (test.op != Opcode::kWordBoundary) return false;
    return !loop.Intersects(CharClass(ClassEscapeRanges(u'w'))) ||
           !loop.Intersects(CharClass(ClassEscapeRanges(u'W')));
}

void Backtracker::SetUpLazyLoops() {
    const std::size_t size = program_.code.size();
    lazy_unit_.assign(size, Program::kNone);
    lazy_test_.assign(size, Program::kNone);
    lazy_tail_end_.assign(size, Program::kNone);
    lazy_state_.assign(size, Program::kNone);
    lazy_stop_.assign(size, Program::kNone);
    if (visited_) return;  // memoised, each state is entered on its own
    const std::vector<Inst>& code = program_.code;
    for (std::uint32_t s = 0; s < size; ++s) {
        const Inst& split = code[s];
        if (split.op != Opcode::kSplit || split.b >= size || !IsConsuming(code[split.b].op))
            continue;
        const std::uint32_t x = split.b;
        const bool star = x + 1 < size && code[x + 1].op == Opcode::kJump && code[x + 1].a == s;
        const bool plus = x + 1 == s;
        if (!star && !plus) continue;
        lazy_unit_[s] = x;
        lazy_test_[s] = FirstTest(split.a, true);
        lazy_tail_end_[s] = TailEnd(split.a);
        if (lazy_test_[s] != Program::kNone && code[lazy_test_[s]].op == Opcode::kBackRef) {
            const CharClass stop_units = AcceptedUnits(program_, code[x]).Negated();
            UnitRanges stops;
            if (stop_units.ranges().empty()) {
                lazy_stop_[s] = kTakesEveryUnit;
            } else if (stops.Assign(stop_units)) {
                lazy_stop_[s] = std::uint32_t(scans_.size());
                scans_.push_back(stops);
            }
        }
        const std::uint32_t state = star ? s : x;
        if (program_.memo_base[state] != Program::kNone) lazy_state_[s] = state;
    }
}

// The first instruction from pc on that is not a GroupStart, GroupEnd or SetMark kept out of the
// memo: the tail a run records itself before going on there.
std::uint32_t Backtracker::TailEnd(std::uint32_t pc) const {
    while (program_.memo_base[pc] == Program::kNone &&
           (program_.code[pc].op == Opcode::kGroupStart ||
            program_.code[pc].op == Opcode::kGroupEnd || program_.code[pc].op == Opcode::kSetMark))
        ++pc;
    return pc;
}

void Backtracker::SetUpEntry() {
    std::uint32_t pc = entry_test_;
    if (pc == Program::kNone) return;
    const Opcode op = program_.code[pc].op;
    if (op == Opcode::kWordBoundary || op == Opcode::kNotWordBoundary) {
        entry_assertion_ = op;
        pc = FirstTest(pc + 1);
        if (pc == Program::kNone) return;
    }
    if (!IsConsuming(program_.code[pc].op)) return;
    entry_units_ = AcceptedUnits(program_, program_.code[pc]);
    has_entry_units_ = true;
    has_entry_ranges_ = entry_ranges_.Assign(entry_units_);
}

bool Backtracker::EntryHolds(std::size_t i) const {
    const char16_t* const text = subject_.data();
    if (i >= subject_.size() || !entry_units_.Contains(text[i])) return false;
    if (entry_assertion_ == Opcode::kMatch) return true;
    const bool before = i > 0 && IsWordUnit(text[i - 1]);
    return (IsWordUnit(text[i]) != before) == (entry_assertion_ == Opcode::kWordBoundary);
}

// The first instruction from pc on, past instructions that only record positions, when it is a
// test that Passes can decide; kNone otherwise. With `backrefs`, a backreference counts as a
// test of its first unit, unless an instruction passed over records its group (the test would
// read the group's old bounds).
std::uint32_t Backtracker::FirstTest(std::uint32_t pc, bool backrefs) const {
    const std::uint32_t from = pc;
    while (program_.code[pc].op == Opcode::kGroupStart ||
           program_.code[pc].op == Opcode::kGroupEnd || program_.code[pc].op == Opcode::kSetMark)
        ++pc;
    const Inst& test = program_.code[pc];
    if (IsConsuming(test.op) || IsAssertion(test.op)) return pc;
    if (test.op == Opcode::kLookStart && lookaheads_) return pc;
    if (backrefs && (test.op == Opcode::kBackRef || test.op == Opcode::kBackRefFold)) {
        for (std::uint32_t q = from; q < pc; ++q) {
            const Inst& passed = program_.code[q];
            if (passed.op != Opcode::kSetMark && passed.a == test.a) return Program::kNone;
        }
        return pc;
    }
    return Program::kNone;
}

// Whether the test at pc passes at pos (an instruction that exit_test_ may name).
inline bool Backtracker::Passes(std::uint32_t pc, std::int32_t pos) {
    const Inst& in = program_.code[pc];
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;
    if (IsConsuming(in.op)) return pos < n && Accepts(program_, in, text[pos]);
    if (IsAssertion(in.op)) return AssertionHolds(in.op, text, pos, n);
    if (in.op == Opcode::kLookStart)
        return lookaheads_->BodyMatches(pc, std::size_t(pos)) == (in.a == 1);
    if (in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold)
        return BackRefStart(*this, in).At(text, pos);
    return true;
}

// Going on after the loop from a position where its first test fails would fail there at once
// (the instructions before that test only record positions, undone on backtracking), so those
// positions are skipped.
std::int32_t Backtracker::LastExit(std::uint32_t unit_pc, std::int32_t from, std::int32_t low) {
    const std::uint32_t t = exit_test_[unit_pc];
    if (t == Program::kNone) {
        const std::uint32_t ref = own_backref_[unit_pc];
        if (ref == Program::kNone) return from;
        // Going on from j, the group holds [begin, j) and its copy would end at 2j - begin.
        const std::int64_t begin = values_[program_.PendingStart(program_.code[ref].a)];
        if (begin < 0) return from;
        const std::uint32_t after = after_backref_[ref];
        std::int32_t j = from;
        while (j >= low && j > begin &&
               (2 * std::int64_t(j) - begin > length_ ||
                !Passes(after, std::int32_t(2 * std::int64_t(j) - begin))))
            --j;
        steps_ += std::uint64_t(from - j);
        return j;
    }
    std::int32_t j = from;
    while (j >= low && !Passes(t, j)) --j;
    steps_ += std::uint64_t(from - j);
    return j;
}

void Backtracker::SetUpBodies() {
    const std::size_t size = program_.code.size();
    body_of_ = EnclosingLookahead(program_);  // LookStart pcs for now
    body_at_end_.assign(size, Program::kNone);
    std::vector<std::uint32_t> index_of_start(size, Program::kNone);
    for (std::uint32_t pc = 0; pc < size; ++pc) {
        const Inst& in = program_.code[pc];
        if (in.op != Opcode::kLookStart || !lookaheads_->NeedsCaptures(pc)) continue;
        Body body{in.b - 1, {}, std::vector<std::uint32_t>(program_.ValueCount(), Program::kNone)};
        auto add = [&](std::uint32_t index) {
            if (body.position[index] != Program::kNone) return;
            body.position[index] = std::uint32_t(body.writable.size());
            body.writable.push_back(index);
        };
        for (std::uint32_t q = pc + 1; q < body.end; ++q) {
            const Inst& inner = program_.code[q];
            if (inner.op == Opcode::kGroupStart || inner.op == Opcode::kGroupEnd) {
                add(2 * inner.a);
                add(2 * inner.a + 1);
                add(program_.PendingStart(inner.a));
            } else if (inner.op == Opcode::kSetMark) {
                add(program_.Register(inner.a));
            }
        }
        index_of_start[pc] = std::uint32_t(bodies_.size());
        body_at_end_[body.end] = std::uint32_t(bodies_.size());
        bodies_.push_back(std::move(body));
    }
    // Only bodies that run hold executed states; the others are decided by the table.
    for (std::uint32_t& b : body_of_)
        if (b != Program::kNone) b = index_of_start[b];
}

// A body state that an earlier successful run passed through: apply what the rest of that run
// wrote and go to the body's end. False when no summary is kept for the state.
bool Backtracker::ApplySummary(std::uint32_t pc, std::int32_t pos) {
    const std::uint32_t slot = MemoSlot(pc, pos);
    if (slot == Program::kNone) return false;
    const auto it = summary_at_.find(Bit(slot, pos));
    if (it == summary_at_.end()) return false;
    const Body& body = bodies_[body_of_[pc]];
    const std::int32_t* summary = summaries_.data() + it->second;
    // Group starts read the pending starts before any of them is overwritten.
    scratch_.resize(body.writable.size());
    for (std::size_t j = 0; j < body.writable.size(); ++j)
        scratch_[j] = summary[j] == kFromPending
                          ? values_[program_.PendingStart(body.writable[j] / 2)]
                          : summary[j];
    for (std::size_t j = 0; j < body.writable.size(); ++j)
        if (summary[j] != kUnwritten) SetValue(body.writable[j], scratch_[j]);
    return true;
}

// The body whose barrier is at `barrier` succeeded: every state entered on its path (a visited
// frame above the barrier) gets the summary of the writes made after it on that path.
void Backtracker::RecordSummaries(std::size_t barrier, std::uint32_t body_index) {
    const Body& body = bodies_[body_index];
    const std::size_t width = body.writable.size();
    written_.assign(width, 0);
    for (std::size_t i = stack_.size(); i-- > barrier + 1;) {
        const Frame f = stack_[i];
        if (KindOf(f) == kUndo) {
            const std::uint32_t j = body.position[PayloadOf(f)];
            if (j != Program::kNone) written_[j] = 1;
            continue;
        }
        if (KindOf(f) != kVisited || summaries_.size() + width > kMaxSummaryValues) continue;
        const std::uint64_t key = Bit(PayloadOf(f), f.pos);
        if (!summary_at_.emplace(key, std::uint32_t(summaries_.size())).second) continue;
        for (std::size_t j = 0; j < width; ++j) {
            const std::uint32_t index = body.writable[j];
            std::int32_t entry = kUnwritten;
            if (written_[j]) {
                entry = values_[index];
                // A group's start copied at its end from a pending start set before this state.
                const bool group_start = index < program_.SlotCount() && index % 2 == 0;
                if (group_start && !written_[body.position[program_.PendingStart(index / 2)]])
                    entry = kFromPending;
            }
            summaries_.push_back(entry);
        }
    }
}

Backtracker::~Backtracker() = default;

std::uint32_t Backtracker::MemoSlot(std::uint32_t pc, std::int32_t pos) const {
    const std::uint32_t k = program_.ContextDepth(pc, pos, values_.data(), kMaxContextDepth);
    return k > kMaxContextDepth ? Program::kNone : program_.memo_base[pc] + k;
}

// Marks the state visited; false when it was already (it is known to fail).
bool Backtracker::EnterKeyedState(std::uint32_t pc, std::int32_t pos) {
    const std::uint32_t slot = MemoSlot(pc, pos);
    if (slot == Program::kNone) return true;
    // A loop's state inside a run kept as failed is known to fail, without a set entry of its
    // own (a loop tried from every start would otherwise add one per start).
    if (const std::uint32_t unit = runs_through_[pc];
        unit != Program::kNone && run_[unit] && slot == run_slot_[unit]) {
        const BackrefMemo::FailedRun* failed = keyed_->FindFailedRun(pc, slot, values_.data());
        steps_ += keyed_->ExtraLookupCost();
        if (failed && failed->low <= pos && pos <= failed->end) return false;
    }
    const std::uint32_t entry = keyed_->Enter(pc, slot, pos, values_.data());
    steps_ += keyed_->ExtraLookupCost();
    if (entry == BackrefMemo::kKnownToFail) return false;
    if (entry != BackrefMemo::kNotKept) stack_.push_back(MakeFrame(kVisited, entry, pos));
    return true;
}

bool Backtracker::EnterState(std::uint32_t pc, std::int32_t pos) {
    const std::uint32_t slot = MemoSlot(pc, pos);
    if (slot == Program::kNone) return true;  // context too deep to key: not memoised
    const std::uint64_t bit = Bit(slot, pos);
    std::uint64_t& word = visited_[bit >> 6];
    const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
    if (word & mask) return false;
    word |= mask;
    stack_.push_back(MakeFrame(kVisited, slot, pos));
    return true;
}

void Backtracker::UnmarkFrame(std::size_t i) {
    const Frame f = stack_[i];
    if (KindOf(f) == kVisited) {
        if (keyed_) {
            keyed_->Unmark(PayloadOf(f));
        } else {
            Unmark(PayloadOf(f), f.pos);
        }
    } else if (KindOf(f) == kLazyRun) {
        // The run's states up to its current exit lie on the path.
        BackrefMemo::FailedRun& kept = keyed_->Run(PayloadOf(stack_[i - 1]));
        kept.low = std::max(kept.low, f.pos + 1);
    } else if (KindOf(f) == kRun && keyed_ && PayloadOf(stack_[i - 1]) != 0) {
        // The run's states up to its current exit (pos + 1) lie on the path.
        const Frame record = stack_[i - 2];
        BackrefMemo::FailedRun& kept = keyed_->Run(PayloadOf(record));
        if (kept.end == record.pos) kept.low = std::max(kept.low, f.pos + 2);
    } else if (KindOf(f) == kRun && visited_) {
        const std::uint32_t slot = run_slot_[PayloadOf(f)];
        for (std::int32_t q = stack_[i - 1].pos; q <= f.pos; ++q) Unmark(slot, q);
    }
}

// A greedy one-unit loop `x+` compiles to x at pc, then Split(pc, pc + 2); `x*` to a Split
// before x and a Jump back to it, the loop going on at pc + 2 too (its Split has already left
// the choice of no unit). The unit at pc has just matched (pos is after it); instead of one
// Split, choice frame and visited frame per unit, the loop takes every further unit it can at
// once and leaves one run frame that gives them back one at a time on backtracking, longest
// first: the same order of continuations as the instructions would try. Memoised (x+ only),
// each state (pc, q) entered on the way is marked as the instructions would mark it, and the
// run stops at a state already known to fail, so each (pc, q) is still entered once. Its memo
// slot is the context-free one: the loop sets no register and every register is below q.
template <Backtracker::Memo kMemo>
bool Backtracker::RunLoop(std::uint32_t& pc, std::int32_t& pos) {
    const Inst& in = program_.code[pc];
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;
    const std::int32_t low = pos;
    constexpr bool kBits = kMemo == Memo::kBits;
    const std::uint32_t slot = kBits ? run_slot_[pc] : 0;
    // With the keyed memo, a failed run kept for these captures: positions in
    // [known_low, known_end] are not tried again.
    const bool keyed_run = kMemo == Memo::kKeyed && run_slot_[pc] != Program::kNone;
    std::int32_t known_low = n + 1, known_end = n + 1;
    std::int32_t scan_end = n;
    if constexpr (kMemo == Memo::kKeyed) {
        if (keyed_run) {
            const BackrefMemo::FailedRun* failed =
                keyed_->FindFailedRun(RunStatePc(pc), run_slot_[pc], values_.data());
            steps_ += 1 + keyed_->ExtraLookupCost();
            if (failed) known_low = failed->low, known_end = failed->end;
            if (known_low <= low && low <= known_end) return false;
            // A run from below the kept one stops scanning where that one starts: from there
            // on its units are known.
            if (low < known_low) scan_end = std::min(n, known_low);
        }
    }
    std::int32_t q = pos;
    auto scan = [&](auto accepts) {
        std::uint64_t bit = kBits ? Bit(slot, q) : 0;
        for (;; ++q, bit += memo_slots_) {
            if constexpr (kBits) {
                std::uint64_t& word = visited_[bit >> 6];
                const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
                if (word & mask) return;
                word |= mask;
            }
            if (q >= scan_end || !accepts(text[q])) return;
        }
    };
    const bool to_text_end = !kBits && scan_end == n;
    if (to_text_end && run_low_[pc] <= q && q <= run_end_[pc]) {
        q = run_end_[pc];  // inside the last run scanned: it ends where that one did
    } else {
        if (!kBits && run_scan_[pc] != Program::kNone) {
            q = std::int32_t(
                scans_[run_scan_[pc]].SpanEnd(text, std::size_t(q), std::size_t(scan_end)));
        } else {
            WithUnitTest(program_, in, scan);
        }
        steps_ += 2 * std::uint64_t(q - low);  // the Split and unit steps it stands for
        if (to_text_end) run_low_[pc] = low, run_end_[pc] = q;
    }
    const std::uint32_t tail_end = tail_end_[pc];
    // The instructions of its tail.
    steps_ += 2 + (tail_end - pc - 2);
    if (steps_ > step_budget_) throw Error(kErrTooComplex);
    // The highest position to go on from: below the kept run when this one reached it.
    std::int32_t top = q;
    if constexpr (kMemo == Memo::kKeyed)
        if (q == known_low) q = known_end, top = known_low - 1;
    const bool single = single_exit_[pc];
    const std::int32_t exit =
        single ? (top == q && Passes(exit_test_[pc], q) ? q : low - 1) : LastExit(pc, top, low);
    // With the keyed memo the run's states are kept as entered, as the instructions would mark
    // them one by one.
    const std::uint32_t record =
        keyed_run ? KeepRun(pc, low, q) : std::uint32_t(BackrefMemo::kNotKept);
    if (exit < low) return false;
    if (record != BackrefMemo::kNotKept) {
        // The record, for the states on the path to be let go should it succeed (UnmarkFrame);
        // the run frames are pushed even with nothing to give back (pos below low).
        stack_.push_back(MakeFrame(kRunRecord, record, q));
        stack_.push_back(MakeFrame(kRunLow, 1, low));
        stack_.push_back(MakeFrame(kRun, pc, exit - 1));
    } else if (exit > low && (kBits || !single)) {
        // A single exit leaves nothing to give back; memoised, the frame still unmarks the
        // run's states should the path succeed.
        stack_.push_back(MakeFrame(kRunLow, 0, low));
        stack_.push_back(MakeFrame(kRun, pc, exit - 1));
    }
    for (std::uint32_t t = pc + 2; t < tail_end; ++t) Record(program_.code[t], exit);
    pc = tail_end;
    pos = exit;
    return true;
}

template <bool kBounded>
std::int32_t Backtracker::LazyScan(std::uint32_t split, std::int32_t q, std::int32_t bound,
                                   bool& found) {
    const std::uint32_t test = lazy_test_[split];
    const Inst& unit = program_.code[lazy_unit_[split]];
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;
    const std::int32_t from = q;
    found = true;
    // Passes over the units the loop takes until `starts` holds: the continuation can start.
    auto scan = [&](auto takes, auto starts) {
        for (;; ++q) {
            if (kBounded && q >= bound) {
                found = false;
                return;
            }
            if (starts(q)) return;
            if (q >= n || !takes(text[q])) {
                found = false;
                return;
            }
        }
    };
    auto with_test = [&](auto takes) {
        if (test == Program::kNone) return scan(takes, [](std::int32_t) { return true; });
        const Inst& in = program_.code[test];
        if (in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold) {
            // Read once for the whole scan: the captures do not change within it.
            const BackRefStart start(*this, in);
            const std::uint32_t stops = lazy_stop_[split];
            // Passes over the units that neither stop the loop nor start the captured text,
            // several at a time; the scan below decides at the unit found.
            const std::int32_t end = kBounded ? std::min(n, bound) : n;
            if (stops == kTakesEveryUnit && !start.any && q < end) {
                const std::size_t at =
                    FindAnyUnit(subject_.substr(0, std::size_t(end)), std::size_t(q),
                                std::span<const char16_t>(&start.want, 1));
                q = at == kNotFound ? end : std::int32_t(at);
            } else if (stops != Program::kNone && !start.any && q < end) {
                q = std::int32_t(
                    scans_[stops].FindOrUnit(text, std::size_t(q), std::size_t(end), start.want));
            }
            return scan(takes, [&](std::int32_t j) { return start.At(text, j); });
        }
        return scan(takes, [&](std::int32_t j) { return Passes(test, j); });
    };
    WithUnitTest(program_, unit, with_test);
    // The Split, the continuation's failed test, the unit and the way back, per unit taken.
    steps_ += 3 * std::uint64_t(q - from) + 1;
    if (steps_ > step_budget_) throw Error(kErrTooComplex);
    return q;
}

std::int32_t Backtracker::LazyNext(std::uint32_t split, std::int32_t q) {
    bool found = false;
    q = LazyScan<false>(split, q, 0, found);
    return found ? q : -1;
}

bool Backtracker::LazyEnter(std::uint32_t& pc, std::int32_t& pos) {
    const std::int32_t next = LazyNext(pc, pos);
    if (next < 0) return false;
    GoOnAfterLazy(pc, next);
    pc = lazy_tail_end_[pc];
    pos = next;
    return true;
}

void Backtracker::GoOnAfterLazy(std::uint32_t split, std::int32_t at) {
    stack_.push_back(MakeFrame(kLazy, split, at));
    RecordLazyTail(split, at);
}

void Backtracker::RecordLazyTail(std::uint32_t split, std::int32_t at) {
    for (std::uint32_t t = program_.code[split].a; t < lazy_tail_end_[split]; ++t)
        Record(program_.code[t], at);
}

// With the keyed memo a lazy one-unit loop keeps its run as one record, as a greedy loop does:
// the loop's Split states with the key of the moment (the loop changes no capture), from the
// position the run started at up to the one where its continuation is being tried. Every state
// of the record has been entered: the states passed over failed at once (the continuation
// cannot start there), the others lie on the current path or failed. So a run of the loop
// with the same key that reaches a position of the record stops there, as a marked state
// would, and records of one key that overlap or meet are one interval. A successful path
// through the run lets go of the states up to its exit (UnmarkFrame): all of them are on it.
// The record is keyed as the loop's memoised states are (the Split of x*?, x of x+?), and holds
// the Split's positions. Only states outside every empty check region are kept this way: their
// memo slot is the context-free one, the same for every position of the run.
bool Backtracker::EnterLazyRun(std::uint32_t& pc, std::int32_t& pos) {
    const std::uint32_t split = pc;
    const std::uint32_t state = lazy_state_[split];
    const std::uint32_t slot = program_.memo_base[state];
    const BackrefMemo::FailedRun* found_run = keyed_->FindFailedRun(state, slot, values_.data());
    steps_ += 1 + keyed_->ExtraLookupCost();
    // None kept: an interval above every position.
    const BackrefMemo::FailedRun kept =
        found_run ? *found_run : BackrefMemo::FailedRun{length_ + 1, -1};
    if (kept.low <= pos && pos <= kept.end) return false;
    // Below a kept interval the scan stops where it starts: from there on the states are known.
    const std::int32_t bound = pos < kept.low ? kept.low : length_ + 1;
    bool found = false;
    const std::int32_t q = LazyScan<true>(split, pos, bound, found);
    // Reaching the bound, the states before it were passed over; stopping, the one at q failed.
    BackrefMemo::FailedRun run = kept;
    run.Unite(BackrefMemo::FailedRun{pos, q >= bound ? q - 1 : q});
    // Whole or in the kept one's place: either way the record holds `run`.
    const std::uint32_t record = keyed_->KeepFailedRun(state, slot, values_.data(), run);
    steps_ += 1 + keyed_->ExtraLookupCost();
    if (!found) return false;
    if (record == BackrefMemo::kNotKept) {
        GoOnAfterLazy(split, q);
    } else {
        stack_.push_back(MakeFrame(kRunRecord, record, pos));
        stack_.push_back(MakeFrame(kLazyRun, split, q));
        RecordLazyTail(split, q);
    }
    pc = lazy_tail_end_[split];
    pos = q;
    return true;
}

bool Backtracker::ResumeLazyRun(Frame lazy, std::uint32_t& pc, std::int32_t& pos) {
    const std::uint32_t split = PayloadOf(lazy);
    const Frame record = stack_.back();
    const std::int32_t at = lazy.pos;
    const Inst& unit = program_.code[lazy_unit_[split]];
    bool found = false;
    std::int32_t q = at;  // the run's states reach q
    // The record may have grown past `at` (a run of the same key further on met this one's
    // end) or been replaced by a run above it: the next state is then known, or the scan stops
    // where the kept states start.
    const BackrefMemo::FailedRun kept = keyed_->Run(PayloadOf(record));
    const bool known = kept.low <= at + 1 && at + 1 <= kept.end;
    if (!known && at < length_ && Accepts(program_, unit, subject_[std::size_t(at)])) {
        ++steps_;
        const std::int32_t bound = at < kept.low ? kept.low : length_ + 1;
        q = LazyScan<true>(split, at + 1, bound, found);
        if (!found && q >= bound) --q;
    }
    keyed_->Run(PayloadOf(record)).Unite(BackrefMemo::FailedRun{record.pos, q});
    if (!found) {
        stack_.pop_back();
        return false;
    }
    stack_.push_back(MakeFrame(kLazyRun, split, q));
    RecordLazyTail(split, q);
    pc = lazy_tail_end_[split];
    pos = q;
    return true;
}

std::uint32_t Backtracker::KeepRun(std::uint32_t unit_pc, std::int32_t low, std::int32_t end) {
    steps_ += 1 + keyed_->ExtraLookupCost();
    return keyed_->KeepFailedRun(RunStatePc(unit_pc), run_slot_[unit_pc], values_.data(),
                                 BackrefMemo::FailedRun{low, end});
}

// The units compared count as work: a backreference to a long capture is not one step
// ((a*)\1b compares up to n units at each of n^2 states).
bool Backtracker::BackRefMatches(std::uint32_t pc, std::int32_t& pos) {
    const std::uint32_t group = program_.code[pc].a;
    const bool fold = program_.code[pc].op == Opcode::kBackRefFold;
    const std::int32_t begin = values_[2 * group];
    const std::int32_t end = values_[2 * group + 1];
    if (begin < 0 || end < 0) return true;  // nothing captured yet: matches the empty string
    const std::int32_t len = end - begin;
    if (len > length_ - pos) return false;
    // The path fails right after the captured text unless the next test passes there.
    if (const std::uint32_t test = after_backref_[pc];
        len > 0 && test != Program::kNone && !Passes(test, pos + len)) {
        ++steps_;
        return false;
    }
    std::int32_t i = 0;
    for (; i < len; ++i) {
        const char16_t a = subject_[std::size_t(begin + i)];
        const char16_t b = subject_[std::size_t(pos + i)];
        if (a != b && (!fold || Canonicalize(a) != Canonicalize(b))) break;
    }
    steps_ += std::uint64_t(i);
    if (steps_ > step_budget_) throw Error(kErrTooComplex);
    if (i < len) return false;
    pos += len;
    return true;
}

// A lookahead body reached its end. Its untried alternatives are dropped (lookaheads are atomic)
// and the states on its successful path are unmarked. (?= ) keeps the captures (their undo frames
// move down over the barrier) and continues after the lookahead; (?! ) undoes them and fails.
bool Backtracker::LookEnd(std::uint32_t& pc, std::int32_t& pos) {
    std::size_t barrier = stack_.size();
    while (true) {
        const Kind k = KindOf(stack_[--barrier]);
        if (k == kLookPositive || k == kLookNegative) break;
    }
    const Frame look = stack_[barrier];
    if (KindOf(look) == kLookPositive) {
        if (!bodies_.empty() && body_at_end_[PayloadOf(look) - 1] != Program::kNone)
            RecordSummaries(barrier, body_at_end_[PayloadOf(look) - 1]);
        std::size_t out = barrier;
        for (std::size_t i = barrier + 1; i < stack_.size(); ++i) {
            const Frame f = stack_[i];
            if (KindOf(f) == kUndo) {
                stack_[out++] = f;
            } else if (visited_ || keyed_) {
                UnmarkFrame(i);
            }
        }
        stack_.resize(out);
        pc = PayloadOf(look);
        pos = look.pos;
        return true;
    }
    for (std::size_t i = stack_.size(); i-- > barrier + 1;) {
        const Frame f = stack_[i];
        if (KindOf(f) == kUndo) {
            values_[PayloadOf(f)] = f.pos;
        } else if (visited_ || keyed_) {
            UnmarkFrame(i);
        }
    }
    stack_.resize(barrier);
    return false;
}

// Pops frames until a path to resume is found; false when none is left.
bool Backtracker::Backtrack(std::uint32_t& pc, std::int32_t& pos) {
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (KindOf(top) == kRun) {
            // Give back units: go on after the loop from the next position down where it can.
            const std::int32_t low = stack_[stack_.size() - 2].pos;
            const std::int32_t exit =
                single_exit_[PayloadOf(top)] ? low - 1 : LastExit(PayloadOf(top), top.pos, low);
            if (exit < low) {
                // Every exit failed. A kept run (its record below) stays kept, restored should
                // another run of the loop have taken its place meanwhile.
                if (PayloadOf(stack_[stack_.size() - 2]) != 0) {
                    const Frame record = stack_[stack_.size() - 3];
                    keyed_->Run(PayloadOf(record)).Merge(BackrefMemo::FailedRun{low, record.pos});
                }
                stack_.resize(stack_.size() - 2);
                continue;
            }
            pc = PayloadOf(top) + 2;
            pos = exit;
            // A kept run's frames stay while the path goes on, for UnmarkFrame.
            if (exit > low || PayloadOf(stack_[stack_.size() - 2]) != 0) {
                top.pos = exit - 1;
            } else {
                stack_.resize(stack_.size() - 2);
            }
            return true;
        }
        const Frame f = top;
        stack_.pop_back();
        switch (KindOf(f)) {
            case kChoice:
                pc = PayloadOf(f);
                pos = f.pos;
                return true;
            case kUndo:
                values_[PayloadOf(f)] = f.pos;
                break;
            case kVisited:
                break;  // fully explored without success: stays marked
            case kLookPositive:
                break;           // the body cannot match: (?= ) fails
            case kLookNegative:  // the body cannot match: (?! ) holds
                pc = PayloadOf(f);
                pos = f.pos;
                return true;
            case kRun:
            case kRunLow:
                break;  // a kRunLow is popped with its kRun
            case kLazyRun:
                if (ResumeLazyRun(f, pc, pos)) return true;
                break;
            case kRunRecord:
                break;  // the run failed: it stays kept
            case kLazy: {
                // The continuation failed at f.pos: the loop takes that unit, if it can, and
                // goes on at the next position where the continuation can start.
                const std::uint32_t split = PayloadOf(f);
                const Inst& unit = program_.code[lazy_unit_[split]];
                if (f.pos >= length_ || !Accepts(program_, unit, subject_[std::size_t(f.pos)]))
                    break;
                ++steps_;
                const std::int32_t next = LazyNext(split, f.pos + 1);
                if (next < 0) break;
                GoOnAfterLazy(split, next);
                pc = lazy_tail_end_[split];
                pos = next;
                return true;
            }
        }
    }
    return false;
}

bool Backtracker::MatchAt(std::uint32_t start, std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(start <= subject_.size() && slots.size() == program_.SlotCount());
    // The start's first tests, unless NextStart has just found them passing there (skipping
    // them is never wrong: the attempt runs them anyway).
    bool enters = true;
    if (start != entry_passed_at_) {
        if (has_entry_units_) {
            enters = EntryHolds(start);
        } else if (entry_test_ != Program::kNone) {
            enters = Passes(entry_test_, std::int32_t(start));
        }
    }
    if (!enters) {
        ++steps_;
        return false;
    }
    if (!plan_.empty() && !keyed_) return MatchByPlan(start, slots);
    return MatchByInstructions(start, slots);
}

bool Backtracker::MatchByInstructions(std::uint32_t start, std::span<std::int32_t> slots) {
    if (dirty_values_) {
        std::fill(values_.begin(), values_.end(), -1);
        dirty_values_ = false;
    }
    stack_.clear();
    const std::int32_t pos = std::int32_t(start);
    if (keyed_) return Attempt<Memo::kKeyed, false>(start, 0, pos, slots) == Outcome::kMatched;
    if (!visited_) {
        const Outcome outcome = Attempt<Memo::kOff, false>(start, 0, pos, slots);
        if (outcome != Outcome::kStartKeyedMemo) return outcome == Outcome::kMatched;
        // The states on the current path stay unmarked: a smaller set, still a sound one.
        StartKeyedMemo();
        return Attempt<Memo::kKeyed, false>(start, resume_pc_, resume_pos_, slots) ==
               Outcome::kMatched;
    }
    if (bodies_.empty())
        return Attempt<Memo::kBits, false>(start, 0, pos, slots) == Outcome::kMatched;
    return Attempt<Memo::kBits, true>(start, 0, pos, slots) == Outcome::kMatched;
}

bool Backtracker::FindMatch(std::size_t from, std::size_t last_start,
                            std::span<std::int32_t> slots) {
    std::size_t start = from;
    if (!plan_.empty() && !keyed_ && FindByPlan(start, last_start, slots)) return true;
    for (; start <= last_start; ++start) {
        start = NextStart(start);
        if (start > last_start) return false;  // npos too
        if (MatchAt(std::uint32_t(start), slots)) return true;
    }
    return false;
}

template <Backtracker::Memo kMemo, bool kBodies>
Backtracker::Outcome Backtracker::Attempt(std::uint32_t start, std::uint32_t pc, std::int32_t pos,
                                          std::span<std::int32_t> slots) {
    const Inst* const code = program_.code.data();
    const std::uint32_t* const memo_base = program_.memo_base.data();
    const unsigned char* const run = run_.data();
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;

    for (;;) {
        if (++steps_ > step_check_) {
            if (steps_ > step_budget_) throw Error(kErrTooComplex);
            if constexpr (kMemo == Memo::kOff) {
                resume_pc_ = pc;
                resume_pos_ = pos;
                return Outcome::kStartKeyedMemo;
            }
        }
        bool ok = true;
        if constexpr (kBodies) {
            if (body_of_[pc] != Program::kNone && memo_base[pc] != Program::kNone &&
                ApplySummary(pc, pos)) {
                pc = bodies_[body_of_[pc]].end;
                continue;
            }
        }
        if constexpr (kMemo == Memo::kBits) {
            if (memo_base[pc] != Program::kNone) ok = EnterState(pc, pos);
        } else if constexpr (kMemo == Memo::kKeyed) {
            if (const std::uint32_t state = lazy_state_[pc];
                state != Program::kNone && MemoSlot(state, pos) == memo_base[state]) {
                if (!EnterLazyRun(pc, pos) && !Backtrack(pc, pos)) return Outcome::kFailed;
                continue;
            }
            if (memo_base[pc] != Program::kNone) ok = EnterKeyedState(pc, pos);
        }
        if (ok) {
            const Inst& in = code[pc];
            switch (in.op) {
                case Opcode::kChar:
                    ok = pos < n && AcceptsUnit<Opcode::kChar>(program_, in, text[pos]);
                    if (ok && run[pc]) {
                        ++pos;
                        ok = RunLoop<kMemo>(pc, pos);
                        break;
                    }
                    ++pos, ++pc;
                    break;
                case Opcode::kCharFold:
                    ok = pos < n && AcceptsUnit<Opcode::kCharFold>(program_, in, text[pos]);
                    if (ok && run[pc]) {
                        ++pos;
                        ok = RunLoop<kMemo>(pc, pos);
                        break;
                    }
                    ++pos, ++pc;
                    break;
                case Opcode::kClass:
                    ok = pos < n && AcceptsUnit<Opcode::kClass>(program_, in, text[pos]);
                    if (ok && run[pc]) {
                        ++pos;
                        ok = RunLoop<kMemo>(pc, pos);
                        break;
                    }
                    ++pos, ++pc;
                    break;
                case Opcode::kSplit:
                    if constexpr (kMemo == Memo::kOff) {
                        if (lazy_unit_[pc] != Program::kNone) {
                            ok = LazyEnter(pc, pos);
                            break;
                        }
                    }
                    stack_.push_back(MakeFrame(kChoice, in.b, pos));
                    pc = in.a;
                    break;
                case Opcode::kJump:
                    pc = in.a;
                    break;
                case Opcode::kGroupStart:
                case Opcode::kGroupEnd:
                case Opcode::kSetMark:
                    Record(in, pos);
                    ++pc;
                    break;
                case Opcode::kCheckProgress:
                    ok = values_[program_.Register(in.a)] != pos;
                    ++pc;
                    break;
                case Opcode::kCounterReset:
                    SetValue(CountIndex(in.a), 0);
                    ++pc;
                    break;
                case Opcode::kCounterBelowMax:
                    ok = Count(in.a) < program_.counters[in.a].max;
                    ++pc;
                    break;
                case Opcode::kCounterAtLeastMin:
                    ok = Count(in.a) >= program_.counters[in.a].min;
                    ++pc;
                    break;
                case Opcode::kCounterIncrement:
                    SetValue(CountIndex(in.a), std::int32_t(Count(in.a) + 1));
                    ++pc;
                    break;
                case Opcode::kCounterCheckProgress:
                    // Iterations up to the min are not checked (as their copies are not).
                    ok = Count(in.a) < program_.counters[in.a].min ||
                         values_[program_.Register(in.b)] != pos;
                    ++pc;
                    break;
                case Opcode::kLineStart:
                case Opcode::kLineEnd:
                case Opcode::kLineStartMulti:
                case Opcode::kLineEndMulti:
                case Opcode::kWordBoundary:
                case Opcode::kNotWordBoundary:
                    ok = AssertionHolds(in.op, text, pos, n);
                    ++pc;
                    break;
                case Opcode::kBackRef:
                case Opcode::kBackRefFold:
                    ok = BackRefMatches(pc, pos);
                    ++pc;
                    break;
                case Opcode::kLookStart:
                    if (lookaheads_) {
                        // The table knows the outcome; the body runs only when its captures
                        // are needed, and then only where it is known to succeed.
                        const bool body = lookaheads_->BodyMatches(pc, std::size_t(pos));
                        if (!lookaheads_->NeedsCaptures(pc) || !body) {
                            ok = body == (in.a == 1);
                            pc = in.b;
                            break;
                        }
                    }
                    stack_.push_back(MakeFrame(in.a ? kLookPositive : kLookNegative, in.b, pos));
                    ++pc;
                    break;
                case Opcode::kLookEnd:
                    ok = LookEnd(pc, pos);
                    break;
                case Opcode::kMatch: {
                    slots[0] = std::int32_t(start);
                    slots[1] = pos;
                    for (std::size_t i = 2; i < slots.size(); ++i) slots[i] = values_[i];
                    // The states still on the stack lie on the successful path: unmark them.
                    if constexpr (kMemo != Memo::kOff)
                        for (std::size_t i = 0; i < stack_.size(); ++i) UnmarkFrame(i);
                    stack_.clear();
                    dirty_values_ = true;
                    return Outcome::kMatched;
                }
            }
        }
        if (!ok && !Backtrack(pc, pos)) return Outcome::kFailed;
    }
}

}  // namespace vantello::engine
