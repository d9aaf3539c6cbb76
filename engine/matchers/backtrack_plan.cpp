// Attempts that never choose. A program made only of single units, assertions, group records,
// backreferences and greedy one-unit loops with one position to go on from (`\b(\w+)\s+\1\b`:
// \w+ can only stop before a unit it cannot take, \s+ only before the captured word's first
// unit) leaves no choice frame on any path: each attempt is one straight run through it. The
// plan lists its steps; an attempt walks them with no stack, no visited set and no budget test
// per instruction, which in such patterns cost more than the work itself. The steps are counted
// as the instructions would count them, so the budget and the moment the keyed memo starts are
// the same either way. Where a loop's way out depends on the captures (the captured text is
// empty, or the loop could take its first unit), the plan stops undecided and the attempt runs by
// the instructions.
#include <algorithm>
#include <bit>

#include "engine/check.h"
#include "engine/error.h"
#include "engine/matchers/backtrack.h"
#include "engine/program/instruction.h"

namespace vantello::engine {

void Backtracker::SetUpPlan() {
    if (visited_) return;
    const std::vector<Inst>& code = program_.code;
    std::vector<PlanStep> plan;
    std::vector<bool> ended(program_.group_count + 1, false);
    bool reads_unset = false;
    const Inst* head = nullptr;  // the records waiting for the next step
    for (std::uint32_t pc = 0; pc < code.size();) {
        const Inst& in = code[pc];
        if (in.op == Opcode::kGroupStart || in.op == Opcode::kGroupEnd ||
            in.op == Opcode::kSetMark) {
            if (!head) head = &in;
            if (in.op == Opcode::kGroupEnd) ended[in.a] = true;
            ++pc;
            continue;
        }
        PlanStep step{PlanStep::kUnit, PlanStep::kExitTest, &in};
        step.head = head ? head : &in;
        head = nullptr;
        if (IsConsuming(in.op)) {
            if (run_[pc]) {
                // Only x+ (x, Split(x, x + 2)): x* begins with a Split, which the walk refuses.
                if (code[pc + 1].op != Opcode::kSplit) return;
                const std::uint32_t test = exit_test_[pc];
                if (test != Program::kNone && single_exit_[pc]) {
                    step.exit = PlanStep::kExitTest;
                } else if (test != Program::kNone && (code[test].op == Opcode::kBackRef ||
                                                      code[test].op == Opcode::kBackRefFold)) {
                    step.exit = PlanStep::kExitBackRef;
                } else if (test == Program::kNone && code[tail_end_[pc]].op == Opcode::kMatch) {
                    step.exit = PlanStep::kExitAtEnd;
                } else {
                    return;
                }
                step.kind = PlanStep::kRun;
                if (run_scan_[pc] != Program::kNone) step.scan = &scans_[run_scan_[pc]];
                if (test != Program::kNone) step.test = &code[test];
                step.tail_end = &code[tail_end_[pc]];
                for (std::uint32_t t = pc + 2; t < tail_end_[pc]; ++t)
                    if (code[t].op == Opcode::kGroupEnd) ended[code[t].a] = true;
                pc = tail_end_[pc];
            } else {
                ++pc;
            }
        } else if (IsAssertion(in.op)) {
            step.kind = PlanStep::kAssert;
            ++pc;
        } else if (in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold) {
            step.kind = PlanStep::kBackRef;
            reads_unset = reads_unset || !ended[in.a];
            ++pc;
        } else if (in.op == Opcode::kMatch) {
            step.kind = PlanStep::kMatch;
            plan.push_back(step);
            break;
        } else {
            return;  // a choice, a jump, a progress check or a lookahead
        }
        plan.push_back(step);
    }
    // A loop's exit test that is the next step's unit has passed where that step begins.
    for (std::size_t k = 0; k + 1 < plan.size(); ++k) {
        PlanStep& next = plan[k + 1];
        if (plan[k].kind == PlanStep::kRun && plan[k].exit == PlanStep::kExitTest &&
            plan[k].test == next.in &&
            (next.kind == PlanStep::kUnit || next.kind == PlanStep::kRun))
            next.unit_known = true;
    }
    plan_ = std::move(plan);
    plan_resets_ = reads_unset;
    // NextStart finds the entry's tests passing: past a leading \b or \B, and the first unit
    // known to be taken.
    entry_plan_ = plan_;
    if (!has_entry_units_) return;
    std::uint32_t unit_pc = entry_test_;
    if (entry_assertion_ != Opcode::kMatch) {
        if (plan_[0].kind != PlanStep::kAssert || plan_[0].head != plan_[0].in ||
            plan_[0].in != &code[entry_test_])
            return;
        entry_plan_.erase(entry_plan_.begin());
        entry_skipped_ = 1;
        unit_pc = FirstTest(entry_test_ + 1);
    }
    PlanStep& first = entry_plan_[0];
    if ((first.kind == PlanStep::kUnit || first.kind == PlanStep::kRun) &&
        first.in == &code[unit_pc]) {
        first.unit_known = true;
        first.words_in_block = first.kind == PlanStep::kRun && first.scan &&
                               first.scan->IsWords() && entry_assertion_ != Opcode::kMatch &&
                               has_entry_ranges_;
    }
}

// Inlined into both callers: the search loop over starts runs it once per word.
[[gnu::always_inline]] inline Backtracker::PlanOutcome Backtracker::RunPlan(
    std::uint32_t start, std::span<std::int32_t> slots) {
    const char16_t* const text = subject_.data();
    const std::int32_t n = length_;
    std::int32_t pos = std::int32_t(start);
    // The values are written as the attempt goes: with no stack there is nothing to undo. Each
    // group is recorded before it is read unless a backreference comes before its group's end.
    if (plan_resets_ && dirty_values_) std::fill(values_.begin(), values_.end(), -1);
    dirty_values_ = true;
    const PlanStep* step = plan_.data();
    if (start == entry_passed_at_) {
        step = entry_plan_.data();
        steps_ += entry_skipped_;
    }
    // With nothing on the stack a record needs no undo frame.
    auto record = [&](const Inst& r) {
        if (r.op == Opcode::kGroupStart) {
            values_[program_.PendingStart(r.a)] = pos;
        } else if (r.op == Opcode::kGroupEnd) {
            values_[2 * r.a] = values_[program_.PendingStart(r.a)];
            values_[2 * r.a + 1] = pos;
        } else {
            values_[program_.Register(r.a)] = pos;
        }
    };
    for (;; ++step) {
        const Inst& in = *step->in;
        for (const Inst* r = step->head; r < &in; ++r) record(*r);
        steps_ += std::uint64_t(&in - step->head) + 1;
        bool ok = true;
        switch (step->kind) {
            case PlanStep::kUnit:
                ok = step->unit_known || (pos < n && Accepts(program_, in, text[pos]));
                ++pos;
                break;
            case PlanStep::kRun: {
                ok = step->unit_known || (pos < n && Accepts(program_, in, text[pos]));
                if (!ok) break;
                // The loop takes every further unit it can; its one way on is from its end.
                const std::int32_t low = ++pos;
                VANTELLO_ENGINE_CHECK(!step->words_in_block || edge_base_ <= start);
                if (step->words_in_block && std::size_t(pos) - edge_base_ < 64) {
                    // The first unit after the start that is no word unit, if the block has it.
                    const std::uint64_t others =
                        ~edge_words_ & (~std::uint64_t(0) << (std::size_t(pos) - edge_base_));
                    pos = others ? std::int32_t(edge_base_ + std::size_t(std::countr_zero(others)))
                                 : std::int32_t(
                                       step->scan->SpanEnd(text, edge_base_ + 64, std::size_t(n)));
                } else if (step->scan) {
                    pos = std::int32_t(step->scan->SpanEnd(text, std::size_t(pos), std::size_t(n)));
                } else {
                    WithUnitTest(program_, in, [&](auto accepts) {
                        while (pos < n && accepts(text[pos])) ++pos;
                    });
                }
                const Inst* const tail = &in + 2;
                steps_ += 2 * std::uint64_t(pos - low) + 2 + std::uint64_t(step->tail_end - tail);
                const Inst* const test = step->test;
                if (step->exit == PlanStep::kExitTest) {
                    ok = IsConsuming(test->op) ? pos < n && Accepts(program_, *test, text[pos])
                                               : AssertionHolds(test->op, text, pos, n);
                } else if (step->exit == PlanStep::kExitBackRef) {
                    // Only the run's end can start the captured text when the loop cannot take
                    // its first unit: every position inside the run is followed by a unit the
                    // loop took. With IgnoreCase the loop's unit is case-closed: if it cannot
                    // take that unit, it takes none of its case variants either.
                    const BackRefStart starts(*this, *test);
                    if (starts.any || Accepts(program_, in, starts.want))
                        return PlanOutcome::kUndecided;
                    ok = starts.At(text, pos);
                }
                if (ok)
                    for (const Inst* t = tail; t < step->tail_end; ++t) record(*t);
                break;
            }
            case PlanStep::kAssert:
                ok = AssertionHolds(in.op, text, pos, n);
                break;
            case PlanStep::kBackRef:
                ok = BackRefMatches(std::uint32_t(&in - program_.code.data()), pos);
                break;
            case PlanStep::kMatch:
                slots[0] = std::int32_t(start);
                slots[1] = pos;
                for (std::size_t k = 2; k < slots.size(); ++k) slots[k] = values_[k];
                return PlanOutcome::kMatched;
        }
        if (steps_ > step_check_) {
            if (steps_ > step_budget_) throw Error(kErrTooComplex);
            // The keyed memo is due: the instructions take the attempt over and start it.
            return PlanOutcome::kUndecided;
        }
        if (!ok) return PlanOutcome::kFailed;
    }
}

bool Backtracker::MatchByPlan(std::uint32_t start, std::span<std::int32_t> slots) {
    const PlanOutcome planned = RunPlan(start, slots);
    if (planned != PlanOutcome::kUndecided) return planned == PlanOutcome::kMatched;
    return MatchByInstructions(start, slots);
}

bool Backtracker::FindByPlan(std::size_t& start, std::size_t last_start,
                             std::span<std::int32_t> slots) {
    for (; start <= last_start; ++start) {
        start = NextStart(start);
        if (start > last_start) return false;  // npos too
        switch (RunPlan(std::uint32_t(start), slots)) {
            case PlanOutcome::kMatched:
                return true;
            case PlanOutcome::kFailed:
                break;
            case PlanOutcome::kUndecided:
                if (MatchByInstructions(std::uint32_t(start), slots)) return true;
                if (keyed_) {
                    ++start;
                    return false;
                }
                break;
        }
    }
    return false;
}

}  // namespace vantello::engine
