#include "engine/program/trailing_lookahead.h"

#include <vector>

namespace vantello::engine {
namespace {

// Per instruction: whether it reaches Match through Jumps alone. Each chain of Jumps is walked
// once (a pattern of deeply nested alternations has long ones, shared by many lookaheads).
std::vector<bool> LeadsStraightToMatch(const Program& program) {
    const std::size_t n = program.code.size();
    enum : unsigned char { kUnknown, kNo, kYes };
    std::vector<unsigned char> known(n, kUnknown);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t pc = 0; pc < n; ++pc) {
        chain.clear();
        std::uint32_t at = pc;
        while (known[at] == kUnknown && program.code[at].op == Opcode::kJump) {
            chain.push_back(at);
            known[at] = kNo;  // until the chain's end is known; a cycle of Jumps stays "no"
            at = program.code[at].a;
        }
        if (known[at] == kUnknown) known[at] = program.code[at].op == Opcode::kMatch ? kYes : kNo;
        for (std::uint32_t p : chain) known[p] = known[at];
    }
    std::vector<bool> straight(n);
    for (std::size_t pc = 0; pc < n; ++pc) straight[pc] = known[pc] == kYes;
    return straight;
}

}  // namespace

std::unique_ptr<Program> TrailingLookaheadBounds(const Program& program) {
    if (!program.has_lookahead || program.has_backrefs || program.has_counters()) return nullptr;
    // Every LookStart must qualify; a nested one never does, since its continuation is the
    // LookEnd of the lookahead around it.
    const std::vector<bool> straight = LeadsStraightToMatch(program);
    for (const Inst& in : program.code)
        if (in.op == Opcode::kLookStart && (in.a != 1 || !straight[in.b])) return nullptr;
    auto bounds = std::make_unique<Program>();
    bounds->code = program.code;
    bounds->classes = program.classes;
    bounds->flags = program.flags;
    bounds->group_count = program.group_count + 1;
    bounds->register_count = program.register_count;
    bounds->regions = program.regions;
    bounds->region_of = program.region_of;
    bounds->memo_base = program.memo_base;
    bounds->memo_slots = program.memo_slots;
    bounds->max_region_depth = program.max_region_depth;
    const std::uint32_t end_group = bounds->group_count;
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        const Inst& in = program.code[pc];
        if (in.op != Opcode::kLookStart) continue;
        bounds->code[pc] = Inst{Opcode::kGroupStart, end_group};
        bounds->code[in.b - 1] = Inst{Opcode::kGroupEnd, end_group};
    }
    return bounds;
}

}  // namespace vantello::engine
