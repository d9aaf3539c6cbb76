#include "engine/inner_literal.h"

#include <vector>

#include "engine/instruction.h"
#include "engine/program_analysis.h"
#include "engine/unit_scan.h"

namespace vantello::engine {
namespace {

// The consuming instructions that control reaches from `pc` through Splits, Jumps and group
// marks, or kNone when it can reach anything else on the way (an assertion, a loop register,
// a lookahead, a backreference, Match).
std::vector<std::uint32_t> ConsumersReached(const Program& program, std::uint32_t pc) {
    std::vector<std::uint32_t> consumers;
    std::vector<bool> seen(program.code.size(), false);
    std::vector<std::uint32_t> stack{pc};
    while (!stack.empty()) {
        const std::uint32_t at = stack.back();
        stack.pop_back();
        if (seen[at]) continue;
        seen[at] = true;
        const Opcode op = program.code[at].op;
        if (IsConsuming(op)) {
            consumers.push_back(at);
            continue;
        }
        if (op != Opcode::kSplit && op != Opcode::kJump && op != Opcode::kGroupStart &&
            op != Opcode::kGroupEnd)
            return {Program::kNone};
        ForEachEpsilonSuccessor(program, at, [&](std::uint32_t next) { stack.push_back(next); });
    }
    return consumers;
}

}  // namespace

std::shared_ptr<const InnerLiteral> InnerLiteral::For(const Program& program) {
    if (program.code.empty()) return nullptr;
    const std::vector<std::uint32_t> first = ConsumersReached(program, 0);
    for (const std::uint32_t run_pc : first) {
        if (run_pc == Program::kNone) return nullptr;
        // After a unit of the run: the run again, and one Char the run does not accept.
        std::uint32_t literal_pc = Program::kNone;
        bool shape = true;
        for (const std::uint32_t pc : ConsumersReached(program, run_pc + 1)) {
            if (pc == run_pc) continue;
            shape = shape && pc != Program::kNone && literal_pc == Program::kNone;
            literal_pc = pc;
        }
        if (!shape || literal_pc == Program::kNone) continue;
        const Inst& literal = program.code[literal_pc];
        if (literal.op != Opcode::kChar ||
            Accepts(program, program.code[run_pc], char16_t(literal.a)))
            continue;
        // From the start: the run, or the literal at once.
        bool literal_first = false;
        for (const std::uint32_t pc : first) {
            if (pc != run_pc && pc != literal_pc) shape = false;
            literal_first = literal_first || pc == literal_pc;
        }
        if (!shape) continue;
        auto filter = std::make_shared<InnerLiteral>();
        filter->run_pc_ = run_pc;
        filter->min_run_ = literal_first ? 0 : 1;
        filter->unit_ = char16_t(literal.a);
        return filter;
    }
    return nullptr;
}

InnerLiteral::Scan::Scan(const Program& program, const InnerLiteral& filter,
                         std::u16string_view subject)
    : program_(program), filter_(filter), subject_(subject) {}

std::size_t InnerLiteral::Scan::NextCandidate(std::size_t from) const {
    const Inst& run = program_.code[filter_.run_pc_];
    const char16_t unit[1] = {filter_.unit_};
    for (;;) {
        if (from < scanned_from_ || (occurrence_ != kNotFound && from > occurrence_)) {
            scanned_from_ = from;
            occurrence_ = FindAnyUnit(subject_, from, unit);
            if (occurrence_ != kNotFound) {
                run_start_ = occurrence_;
                while (run_start_ > from && Accepts(program_, run, subject_[run_start_ - 1]))
                    --run_start_;
            }
        }
        if (occurrence_ == kNotFound) return kNotFound;
        // Units in [run_start_, occurrence_) are all the run's, and the one before run_start_
        // (when it is past scanned_from_) is not: a match starts in that run, min_run_ or more
        // units before the occurrence.
        const std::size_t start = from > run_start_ ? from : run_start_;
        if (occurrence_ - start >= filter_.min_run_) return start;
        from = occurrence_ + 1;
    }
}

}  // namespace vantello::engine
