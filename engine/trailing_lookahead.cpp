#include "engine/trailing_lookahead.h"

namespace vantello::engine {
namespace {

// Whether `pc` reaches Match through Jumps alone (the compiler emits no Jump cycles that skip
// every other instruction, but the walk is bounded by the program's size anyway).
bool LeadsStraightToMatch(const Program& program, std::uint32_t pc) {
    for (std::size_t hops = 0; hops <= program.code.size(); ++hops) {
        const Inst& in = program.code[pc];
        if (in.op == Opcode::kMatch) return true;
        if (in.op != Opcode::kJump) return false;
        pc = in.a;
    }
    return false;
}

}  // namespace

std::unique_ptr<Program> TrailingLookaheadBounds(const Program& program) {
    if (!program.has_lookahead || program.has_backrefs) return nullptr;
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
    // Every LookStart must qualify; a nested one never does, since its continuation is the
    // LookEnd of the lookahead around it.
    for (std::uint32_t pc = 0; pc < program.code.size(); ++pc) {
        const Inst& in = program.code[pc];
        if (in.op != Opcode::kLookStart) continue;
        if (in.a != 1 || !LeadsStraightToMatch(program, in.b)) return nullptr;
        bounds->code[pc] = Inst{Opcode::kGroupStart, end_group};
        bounds->code[in.b - 1] = Inst{Opcode::kGroupEnd, end_group};
    }
    return bounds;
}

}  // namespace vantello::engine
