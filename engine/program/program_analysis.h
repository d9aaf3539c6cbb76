// Facts about a program's instruction graph that several matchers and analyses need, each worked
// out in one place: its epsilon edges, its join points and branch targets, its lookahead bodies.
// Tested through tests/engine/* (every matcher and the literal facts rest on them).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/program/program.h"

namespace vantello::engine {

// Calls visit(target) for every instruction that control reaches from `pc` without consuming,
// at the same lookahead level: Split goes to a and b, Jump to a, a LookStart past its body to b
// (the body is a level of its own), assertions and bookkeeping (group marks, SetMark,
// CheckProgress) to pc + 1. Consuming instructions, backreferences, LookEnd and Match have no
// such edge. Assertions and lookaheads are conditional edges: callers decide where they hold.
template <typename Visit>
void ForEachEpsilonSuccessor(const Program& program, std::uint32_t pc, Visit visit) {
    const Inst& in = program.code[pc];
    switch (in.op) {
        case Opcode::kSplit:
            visit(in.a);
            visit(in.b);
            break;
        case Opcode::kJump:
            visit(in.a);
            break;
        case Opcode::kLookStart:
            visit(in.b);
            break;
        case Opcode::kChar:
        case Opcode::kCharFold:
        case Opcode::kClass:
        case Opcode::kBackRef:
        case Opcode::kBackRefFold:
        case Opcode::kLookEnd:
        case Opcode::kMatch:
            break;
        default:
            visit(pc + 1);
            break;
    }
}

// Walks every path from `entry` (the program's start by default) along the epsilon edges above,
// each instruction once; `stop` is called on each and ends the path there when it returns true
// (at a consuming instruction, or where the caller has seen enough).
template <typename Stop>
void WalkEntryClosure(const Program& p, Stop stop, std::uint32_t entry = 0) {
    std::vector<bool> seen(p.code.size(), false);
    std::vector<std::uint32_t> work{entry};
    seen[entry] = true;
    while (!work.empty()) {
        const std::uint32_t pc = work.back();
        work.pop_back();
        if (stop(pc)) continue;
        ForEachEpsilonSuccessor(p, pc, [&](std::uint32_t next) {
            if (!seen[next]) {
                seen[next] = true;
                work.push_back(next);
            }
        });
    }
}

// Whether Match can be reached from pc 0 without entering any pc marked in `cut`. Consuming
// instructions and backreferences go on to pc + 1, the others along ForEachEpsilonSuccessor (a
// lookahead past its body; assertions and empty-iteration checks as if they held).
bool ReachesMatchAvoiding(const Program& program, const std::vector<bool>& cut);

// Per instruction: whether it is a join point, an instruction with two or more ways in (the
// entry counts as one, then falling through, Split and Jump targets, a lookahead's continuation,
// reached from its LookStart and its LookEnd). Every other instruction has one predecessor, so
// its states are bounded by those of the join point that starts its chain: memoising the join
// points alone keeps a search linear (backtrack.cpp).
std::vector<bool> JoinPoints(const Program& program);

// Per instruction: the entry and every target of a Split or Jump, a superset of the join points.
// A matcher that takes shortcuts along loop edges (span_captures.cpp) needs a visited bit on
// each of these, since it may arrive at a target without passing its predecessor.
std::vector<bool> BranchTargets(const Program& program);

struct LookaheadBody {
    std::uint32_t start;  // its LookStart
    std::uint32_t end;    // its LookEnd
};

// Every lookahead of the program, innermost first (the order in which their bodies close).
std::vector<LookaheadBody> LookaheadBodies(const Program& program);

// Per instruction: the LookStart of the innermost lookahead body that holds it, or kNone. A
// LookStart lies in the body around it, not in its own; a LookEnd lies in neither.
std::vector<std::uint32_t> EnclosingLookahead(const Program& program);

// Depth of lookahead nesting (0: no lookahead).
std::uint32_t LookaheadDepth(const Program& program);

// What the rest of a backtracking path can read of the captures made before it, for programs
// with backreferences: the groups whose captured text a backreference reachable from the
// instruction may compare (before the group captures again), and the groups whose pending start
// a reachable GroupEnd may copy into such a capture. Other captures never decide success.
struct BackrefKeyShape {
    std::vector<std::uint32_t> text_groups;
    std::vector<std::uint32_t> start_groups;
};

// Per instruction; all empty without backreferences.
std::vector<BackrefKeyShape> BackrefKeyShapes(const Program& program);

}  // namespace vantello::engine
