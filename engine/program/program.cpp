/*
 * Turns opcodes into names, checks a finished program's structure in one pass over its
 * instructions, and prints a listing that takes its names from the same table.
 */
#include "engine/program/program.h"

namespace vantello::engine {

const char* OpcodeName(Opcode op) noexcept {
    static const char* const kNames[] = {
#define VANTELLO_ENGINE_OPCODE_NAME(name, operands) #name,
        VANTELLO_ENGINE_OPCODES(VANTELLO_ENGINE_OPCODE_NAME)
#undef VANTELLO_ENGINE_OPCODE_NAME
    };
    return kNames[static_cast<unsigned>(op)];
}

bool WellFormed(const Program& program) {
    const std::size_t n = program.code.size();
    // The empty test must come first, because back() needs an element.
    if (n == 0 || program.code.back().op != Opcode::kMatch) return false;
    if (program.region_of.size() != n || program.memo_base.size() != n) return false;
    for (std::size_t pc = 0; pc < n; ++pc) {
        const Inst& in = program.code[pc];
        switch (in.op) {
            case Opcode::kMatch:
                // The last instruction is already known to be a Match, so this rejects one
                // anywhere earlier.
                if (pc + 1 != n) return false;
                break;
            case Opcode::kSplit:
                if (in.a >= n || in.b >= n) return false;
                break;
            case Opcode::kJump:
                if (in.a >= n) return false;
                break;
            case Opcode::kClass:
                if (in.a >= program.classes.size()) return false;
                break;
            case Opcode::kLookStart:
                // The bounds are tested before code[in.b - 1] is read. For a LookStart at 4, b = 5
                // fails, and b = 6 passes only with a LookEnd at 5, an empty body.
                if (in.b <= pc + 1 || in.b >= n || program.code[in.b - 1].op != Opcode::kLookEnd)
                    return false;
                break;
            default:
                break;
        }
    }
    return true;
}

std::string DumpProgram(const Program& program) {
    std::string out;
    for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
        const Inst& inst = program.code[pc];
        out += std::to_string(pc) + ": " + OpcodeName(inst.op) + " " + std::to_string(inst.a) +
               " " + std::to_string(inst.b) + "\n";
    }
    return out;
}

}  // namespace vantello::engine
