/*
 * Derives facts about control flow and lookahead nesting from a compiled program in linear passes
 * over its code, leaving the program unchanged. Two of the functions follow the branch operands;
 * the other three treat LookStart and LookEnd as brackets, so they rely on these being balanced
 * and properly nested in pc order. The functions share no state and can be called in any order.
 */
#include "engine/program_analysis.h"

#include <algorithm>

namespace vantello::engine {

std::vector<bool> JoinPoints(const Program& program) {
    const std::size_t n = program.code.size();
    std::vector<std::uint8_t> ways_in(n, 0);
    auto add = [&](std::size_t pc) {
        // Counting stops at 2, as only "more than one" matters, so the byte cannot wrap however
        // many branches meet here.
        if (pc < n && ways_in[pc] < 2) ++ways_in[pc];
    };
    // Entering the program counts as a way in, so a single jump back to pc 0 makes it a join.
    add(0);
    for (std::size_t pc = 0; pc < n; ++pc) {
        const Inst& in = program.code[pc];
        switch (in.op) {
            case Opcode::kSplit:
                add(in.a), add(in.b);
                break;
            case Opcode::kJump:
                add(in.a);
                break;
            case Opcode::kLookStart:
                add(pc + 1), add(in.b);
                break;
            case Opcode::kMatch:
                break;
            default:
                add(pc + 1);  // a LookEnd goes on at its lookahead's continuation, pc + 1
                break;
        }
    }
    std::vector<bool> joins(n, false);
    for (std::size_t pc = 0; pc < n; ++pc) joins[pc] = ways_in[pc] >= 2;
    return joins;
}

std::vector<bool> BranchTargets(const Program& program) {
    std::vector<bool> targets(program.code.size(), false);
    // Needs a non-empty program. Plain fall-through marks nothing here, unlike in JoinPoints.
    targets[0] = true;
    for (const Inst& in : program.code) {
        if (in.op == Opcode::kSplit) targets[in.a] = targets[in.b] = true;
        if (in.op == Opcode::kJump) targets[in.a] = true;
    }
    return targets;
}

std::vector<LookaheadBody> LookaheadBodies(const Program& program) {
    std::vector<LookaheadBody> bodies;
    std::vector<std::uint32_t> open;  // LookStart pcs, outermost first
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        const Opcode op = program.code[pc].op;
        if (op == Opcode::kLookStart) {
            open.push_back(pc);
        } else if (op == Opcode::kLookEnd) {
            // Bodies come out in closing order, inner before outer: starts at 2 and 5 with ends at
            // 7 and 9 give {5, 7}, then {2, 9}.
            bodies.push_back(LookaheadBody{open.back(), pc});
            open.pop_back();
        }
    }
    return bodies;
}

std::vector<std::uint32_t> EnclosingLookahead(const Program& program) {
    std::vector<std::uint32_t> enclosing(program.code.size(), Program::kNone);
    std::vector<std::uint32_t> open;
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        const Opcode op = program.code[pc].op;
        if (op == Opcode::kLookEnd) {
            open.pop_back();
        } else if (!open.empty()) {
            enclosing[pc] = open.back();
        }
        // Pushed only after its own entry is set, so a LookStart is recorded under the lookahead
        // around it, not under itself.
        if (op == Opcode::kLookStart) open.push_back(pc);
    }
    return enclosing;
}

std::uint32_t LookaheadDepth(const Program& program) {
    std::uint32_t depth = 0, max_depth = 0;
    for (const Inst& in : program.code) {
        // Siblings do not add up: two in a row give 1, one inside another gives 2.
        if (in.op == Opcode::kLookStart) max_depth = std::max(max_depth, ++depth);
        if (in.op == Opcode::kLookEnd) --depth;
    }
    return max_depth;
}

}  // namespace vantello::engine
