#include "engine/prefilter/inner_literal.h"

#include <algorithm>

#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

// The consuming instructions that control reaches from `pc` through Splits, Jumps and group
// marks; {kNone} when it can reach anything else on the way (an assertion, a loop register, a
// lookahead, a backreference, Match).
std::vector<std::uint32_t> ConsumersReached(const Program& program, std::uint32_t pc) {
    std::vector<std::uint32_t> consumers;
    bool plain = true;
    WalkEntryClosure(
        program,
        [&](std::uint32_t at) {
            const Opcode op = program.code[at].op;
            if (IsConsuming(op)) {
                consumers.push_back(at);
                return true;
            }
            plain = plain && (op == Opcode::kSplit || op == Opcode::kJump ||
                              op == Opcode::kGroupStart || op == Opcode::kGroupEnd);
            return !plain;
        },
        pc);
    if (!plain) return {Program::kNone};
    return consumers;
}

// The one consuming instruction other than `run_pc` that control reaches after a unit of the
// run (the run's instruction itself may be reached again, or not), or kNone.
std::uint32_t NextAfterRun(const Program& program, std::uint32_t run_pc) {
    std::uint32_t next = Program::kNone;
    for (const std::uint32_t pc : ConsumersReached(program, run_pc + 1)) {
        if (pc == run_pc) continue;
        if (pc == Program::kNone || next != Program::kNone) return Program::kNone;
        next = pc;
    }
    return next;
}

}  // namespace

std::shared_ptr<const InnerLiteral> InnerLiteral::For(const Program& program) {
    if (program.code.empty()) return nullptr;
    const std::vector<std::uint32_t> first = ConsumersReached(program, 0);
    if (first.empty() || first[0] == Program::kNone || first.size() > 2) return nullptr;
    auto filter = std::make_shared<InnerLiteral>();
    std::uint32_t literal_pc = Program::kNone;
    for (const std::uint32_t run_pc : first) {
        const std::uint32_t next = NextAfterRun(program, run_pc);
        if (next == Program::kNone || program.code[next].op != Opcode::kChar) continue;
        // One run, and from the start the run or the literal at once.
        const bool others_are_literal = std::all_of(
            first.begin(), first.end(), [&](auto pc) { return pc == run_pc || pc == next; });
        if (!others_are_literal) continue;
        filter->runs_ = {AcceptedUnits(program, program.code[run_pc])};
        filter->min_run_ = first.size() == 2 ? 0 : 1;
        literal_pc = next;
        break;
    }
    if (literal_pc == Program::kNone && first.size() == 1) {
        // Two runs: after the first, the second; after the second, the literal.
        const std::uint32_t second = NextAfterRun(program, first[0]);
        if (second == Program::kNone) return nullptr;
        literal_pc = NextAfterRun(program, second);
        if (literal_pc == Program::kNone || literal_pc == first[0] ||
            program.code[literal_pc].op != Opcode::kChar)
            return nullptr;
        filter->runs_ = {AcceptedUnits(program, program.code[first[0]]),
                         AcceptedUnits(program, program.code[second])};
        if (filter->runs_[0].Intersects(filter->runs_[1])) return nullptr;
    }
    if (literal_pc == Program::kNone) return nullptr;
    // The last run must not take the literal's first unit (see the header).
    if (filter->runs_.back().Contains(char16_t(program.code[literal_pc].a))) return nullptr;
    for (std::uint32_t pc = literal_pc; program.code[pc].op == Opcode::kChar; ++pc)
        filter->literal_.push_back(char16_t(program.code[pc].a));
    return filter;
}

InnerLiteral::Scan::Scan(const InnerLiteral& filter, std::u16string_view subject)
    : filter_(filter), subject_(subject) {}

std::size_t InnerLiteral::Scan::RunStart(std::size_t from, std::size_t end,
                                         const CharClass& run) const {
    while (end > from && run.Contains(subject_[end - 1])) --end;
    return end;
}

void InnerLiteral::Scan::ScanFrom(std::size_t from) const {
    const std::u16string& literal = filter_.literal_;
    scanned_from_ = from;
    occurrence_ = literal.size() == 1
                      ? FindAnyUnit(subject_, from, std::span<const char16_t>(literal.data(), 1))
                      : FindUnits(subject_, from, literal);
    if (occurrence_ == kNotFound) return;
    const std::vector<CharClass>& runs = filter_.runs_;
    last_run_ = RunStart(from, occurrence_, runs.back());
    if (runs.size() == 2) {
        first_run_ = RunStart(from, last_run_, runs[0]);
        first_class_run_ = RunStart(from, occurrence_, runs[0]);
    }
}

std::size_t InnerLiteral::Scan::NextCandidate(std::size_t from) const {
    const std::vector<CharClass>& runs = filter_.runs_;
    for (;;) {
        if (from < scanned_from_ || (occurrence_ != kNotFound && from > occurrence_))
            ScanFrom(from);
        if (occurrence_ == kNotFound) return kNotFound;
        // The scans went back no further than scanned_from_ <= from: cut them at from.
        const std::size_t last_run = std::max(from, last_run_);
        if (runs.size() == 1) {
            if (occurrence_ - last_run >= filter_.min_run_) return last_run;
            from = occurrence_ + 1;  // the class does not take the literal's first unit
            continue;
        }
        const std::size_t first_run = std::max(from, first_run_);
        if (last_run < occurrence_ && first_run < last_run) return first_run;
        // No runs end here. A later occurrence's runs may hold this one only in their first
        // run (the second class does not take the literal's first unit), so from a start in
        // the first class's units that reach it, or at it.
        if (runs[0].Contains(filter_.literal_[0])) return std::max(from, first_class_run_);
        from = occurrence_ + 1;
    }
}

}  // namespace vantello::engine
