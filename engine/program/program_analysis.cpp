/*
 * Answers structural questions about a program's instruction graph, with results mostly held in
 * vectors indexed by pc. Two techniques are used. Scans in pc order rely on lookahead bodies being
 * laid out as properly nested LookStart/LookEnd pairs, while worklist walks follow control edges.
 * The forward walk uses the epsilon edges and so steps over lookahead bodies; the backward marking
 * reverses an edge set that enters them too. No state outlives a call.
 */
#include "engine/program/program_analysis.h"

#include <algorithm>

#include "engine/program/instruction.h"

namespace vantello::engine {

// Depth-first search from pc 0. The program must not be empty, and `cut` needs an entry for each
// instruction. RequiredUnits marks one candidate at a time: a false result means that no path gets
// to Match around it.
bool ReachesMatchAvoiding(const Program& program, const std::vector<bool>& cut) {
    std::vector<bool> seen(program.code.size(), false);
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const std::uint32_t pc = pending.back();
        pending.pop_back();
        // Tested on popping, so a pc may be pending several times yet is expanded once; this also
        // ends the walk on loops. A cut at pc 0 gives false immediately.
        if (seen[pc] || cut[pc]) continue;
        seen[pc] = true;
        const Opcode op = program.code[pc].op;
        if (op == Opcode::kMatch) return true;
        // ForEachEpsilonSuccessor gives these no edge, so without this step the walk would end at
        // the first one.
        if (IsConsuming(op) || op == Opcode::kBackRef || op == Opcode::kBackRefFold)
            pending.push_back(pc + 1);
        else
            ForEachEpsilonSuccessor(program, pc, [&](std::uint32_t to) { pending.push_back(to); });
    }
    return false;
}

std::vector<bool> JoinPoints(const Program& program) {
    const std::size_t n = program.code.size();
    std::vector<std::uint8_t> ways_in(n, 0);
    auto add = [&](std::size_t pc) {
        // Counting stops at 2, which is all the result needs; a free-running 8-bit count would
        // wrap to 0 at 256 ways in.
        if (pc < n && ways_in[pc] < 2) ++ways_in[pc];
    };
    // The entry is one way in, so a single jump back to pc 0 already makes it a join point.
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
                // With a LookStart at 3, its LookEnd at 6 and b = 7, pc 7 is counted here and
                // again from the LookEnd, making it a join point.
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
            // The latest open LookStart belongs to this LookEnd. Starts at 2 and 4 with ends at 6
            // and 9 give {4, 6}, then {2, 9}.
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
        // A LookEnd closes its body before anything is recorded and keeps kNone, even when another
        // lookahead surrounds it.
        if (op == Opcode::kLookEnd) {
            open.pop_back();
        } else if (!open.empty()) {
            enclosing[pc] = open.back();
        }
        // Pushed only after its own entry is set, so a nested LookStart records the outer one:
        // with starts at 2 and 4, enclosing[4] is 2 and enclosing[5] is 4.
        if (op == Opcode::kLookStart) open.push_back(pc);
    }
    return enclosing;
}

std::uint32_t LookaheadDepth(const Program& program) {
    std::uint32_t depth = 0, max_depth = 0;
    for (const Inst& in : program.code) {
        if (in.op == Opcode::kLookStart) max_depth = std::max(max_depth, ++depth);
        if (in.op == Opcode::kLookEnd) --depth;
    }
    return max_depth;
}

namespace {

// Every instruction control can go to from `pc`, consuming or not (a lookahead body and its
// continuation both count; a LookEnd goes on at pc + 1).
template <typename Visit>
void ForEachSuccessor(const Program& program, std::uint32_t pc, Visit visit) {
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
            visit(pc + 1);
            visit(in.b);
            break;
        case Opcode::kMatch:
            break;
        default:
            visit(pc + 1);
            break;
    }
}

// Marks every instruction from which a marked one can be reached without passing an
// instruction for which `blocks` holds.
template <typename Blocks>
void MarkBackward(const std::vector<std::vector<std::uint32_t>>& predecessors,
                  std::vector<bool>& marked, Blocks blocks) {
    // `marked` is both the seed set and the visited set. Seeds are expanded without asking
    // `blocks`, which is consulted only for predecessors.
    std::vector<std::uint32_t> work;
    for (std::uint32_t pc = 0; pc < marked.size(); ++pc)
        if (marked[pc]) work.push_back(pc);
    while (!work.empty()) {
        const std::uint32_t pc = work.back();
        work.pop_back();
        for (const std::uint32_t p : predecessors[pc]) {
            if (marked[p] || blocks(p)) continue;
            marked[p] = true;
            work.push_back(p);
        }
    }
}

}  // namespace

std::vector<BackrefKeyShape> BackrefKeyShapes(const Program& program) {
    const std::uint32_t n = std::uint32_t(program.code.size());
    std::vector<BackrefKeyShape> shapes(n);
    // Groups are numbered from 1, hence the extra slot.
    std::vector<bool> referenced(program.group_count + 1, false);
    for (const Inst& in : program.code)
        if (in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold) referenced[in.a] = true;
    // Reversed edges are built once and shared by both backward walks of each referenced group.
    std::vector<std::vector<std::uint32_t>> predecessors(n);
    for (std::uint32_t pc = 0; pc < n; ++pc)
        ForEachSuccessor(program, pc, [&](std::uint32_t to) { predecessors[to].push_back(pc); });
    auto is = [&](std::uint32_t pc, Opcode op, std::uint32_t group) {
        // The opcode must match too, since `a` is a jump target in other instructions.
        return program.code[pc].op == op && program.code[pc].a == group;
    };
    for (std::uint32_t g = 1; g <= program.group_count; ++g) {
        if (!referenced[g]) continue;
        // The text matters up to the backreferences that compare it, back to where the group
        // captures afresh.
        std::vector<bool> text(n, false);
        for (std::uint32_t pc = 0; pc < n; ++pc)
            text[pc] = is(pc, Opcode::kBackRef, g) || is(pc, Opcode::kBackRefFold, g);
        MarkBackward(predecessors, text,
                     [&](std::uint32_t p) { return is(p, Opcode::kGroupEnd, g); });
        // The pending start matters up to a GroupEnd whose capture is read later, back to where
        // the group starts afresh.
        std::vector<bool> start(n, false);
        // Needs the finished `text` marks: a GroupEnd is a seed only if its capture is still
        // wanted right after it. The loop bound keeps pc + 1 in range.
        for (std::uint32_t pc = 0; pc + 1 < n; ++pc)
            start[pc] = is(pc, Opcode::kGroupEnd, g) && text[pc + 1];
        MarkBackward(predecessors, start,
                     [&](std::uint32_t p) { return is(p, Opcode::kGroupStart, g); });
        // For GroupStart 1, Char, GroupEnd 1, BackRef 1, Match at pcs 0 to 4, text holds only at
        // 3, as the GroupEnd blocks it, and start holds at 2 and 1, as the GroupStart blocks it.
        // Groups are visited in ascending order, so each list is sorted.
        for (std::uint32_t pc = 0; pc < n; ++pc) {
            if (text[pc]) shapes[pc].text_groups.push_back(g);
            if (start[pc]) shapes[pc].start_groups.push_back(g);
        }
    }
    return shapes;
}

}  // namespace vantello::engine
