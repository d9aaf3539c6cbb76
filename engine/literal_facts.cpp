// Each fact comes from a walk over the instruction graph from the entry, with explicit worklists.
// Lookahead bodies are stepped over (a lookahead consumes nothing); backreferences make the
// first-unit fact unknown because what they consume depends on the captures.
#include "engine/literal_facts.h"

#include <deque>

#include "engine/canonicalize.h"

namespace vantello::engine {
namespace {

bool Consumes(Opcode op) { return op == Opcode::kChar || op == Opcode::kCharFold || op == Opcode::kClass; }

// Successors of a non-consuming instruction, stepping over lookahead bodies.
template <typename Visit>
void ForEachEpsilonSuccessor(const Program& p, std::uint32_t pc, Visit visit) {
    const Inst& inst = p.code[pc];
    switch (inst.op) {
        case Opcode::kSplit: visit(inst.a); visit(inst.b); break;
        case Opcode::kJump: visit(inst.a); break;
        case Opcode::kLookStart: visit(inst.b); break;
        case Opcode::kMatch:
        case Opcode::kLookEnd: break;
        default: visit(pc + 1); break;
    }
}

std::uint32_t MinLength(const Program& p) {
    // 0-1 breadth-first search: consuming instructions cost one unit, everything else nothing.
    std::vector<std::uint32_t> dist(p.code.size(), Program::kNone);
    std::deque<std::uint32_t> queue{0};
    dist[0] = 0;
    while (!queue.empty()) {
        const std::uint32_t pc = queue.front();
        queue.pop_front();
        const Inst& inst = p.code[pc];
        if (inst.op == Opcode::kMatch) return dist[pc];
        auto relax = [&](std::uint32_t next, std::uint32_t cost) {
            if (dist[pc] + cost < dist[next]) {
                dist[next] = dist[pc] + cost;
                if (cost == 0) {
                    queue.push_front(next);
                } else {
                    queue.push_back(next);
                }
            }
        };
        if (Consumes(inst.op)) {
            relax(pc + 1, 1);
        } else {
            ForEachEpsilonSuccessor(p, pc, [&](std::uint32_t next) { relax(next, 0); });
        }
    }
    return 0;  // Match unreachable cannot happen; 0 is the safe answer
}

// Walks every path from the entry up to its first consuming instruction; `stop` decides per
// instruction whether the path ends there (true) and may veto the fact.
template <typename Stop>
void WalkEntryClosure(const Program& p, Stop stop) {
    std::vector<bool> seen(p.code.size(), false);
    std::vector<std::uint32_t> work{0};
    seen[0] = true;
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

}  // namespace

LiteralFacts ComputeLiteralFacts(const Program& p) {
    LiteralFacts facts;
    facts.min_length = MinLength(p);

    // Anchored: every path meets ^ (without Multiline) before consuming or matching.
    bool anchored = true;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Opcode op = p.code[pc].op;
        if (op == Opcode::kLineStart) return true;
        if (Consumes(op) || op == Opcode::kMatch || op == Opcode::kBackRef || op == Opcode::kBackRefFold)
            anchored = false;
        return !anchored || Consumes(op) || op == Opcode::kMatch;
    });
    facts.anchored_start = anchored;

    // Line-anchored: the same walk, with the Multiline ^ as an anchor too.
    bool line_anchored = true;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Opcode op = p.code[pc].op;
        if (op == Opcode::kLineStart || op == Opcode::kLineStartMulti) return true;
        if (Consumes(op) || op == Opcode::kMatch || op == Opcode::kBackRef || op == Opcode::kBackRefFold)
            line_anchored = false;
        return !line_anchored || Consumes(op) || op == Opcode::kMatch;
    });
    facts.line_anchored = line_anchored;

    // First units: the union of what the first consuming instructions accept.
    bool known = true;
    std::vector<UnitRange> first;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Inst& inst = p.code[pc];
        switch (inst.op) {
            case Opcode::kChar: first.emplace_back(char16_t(inst.a), char16_t(inst.a)); return true;
            case Opcode::kCharFold:
                first.emplace_back(char16_t(inst.a), char16_t(inst.a));
                for (char16_t e : CaseEquivalents(char16_t(inst.a))) first.emplace_back(e, e);
                return true;
            case Opcode::kClass: {
                const auto& r = p.classes[inst.a].ranges();
                first.insert(first.end(), r.begin(), r.end());
                return true;
            }
            case Opcode::kMatch:
            case Opcode::kBackRef:
            case Opcode::kBackRefFold: known = false; return true;
            default: return !known;
        }
    });
    if (known) {
        CharClass set(std::move(first));
        if (!set.IsAll()) {
            facts.has_first_units = true;
            facts.first_units = std::move(set);
        }
    }

    // Prefix: the straight run of exact units from the entry.
    for (std::uint32_t pc = 0; pc < p.code.size(); ++pc) {
        const Inst& inst = p.code[pc];
        if (inst.op == Opcode::kChar) {
            facts.prefix.push_back(char16_t(inst.a));
        } else if (inst.op != Opcode::kGroupStart && inst.op != Opcode::kGroupEnd) {
            break;
        }
    }
    return facts;
}

}  // namespace vantello::engine
