/*
 * Renders a program as text, one line per instruction, with opcode names from a table indexed by
 * opcode value.
 */
#include "engine/program.h"

namespace vantello::engine {

const char* OpcodeName(Opcode op) noexcept {
    static const char* const kNames[] = {
#define VANTELLO_ENGINE_OPCODE_NAME(name, operands) #name,
        VANTELLO_ENGINE_OPCODES(VANTELLO_ENGINE_OPCODE_NAME)
#undef VANTELLO_ENGINE_OPCODE_NAME
    };
    // The value of op must be its position in VANTELLO_ENGINE_OPCODES, whose order the table
    // follows.
    return kNames[static_cast<unsigned>(op)];
}

std::string DumpProgram(const Program& program) {
    std::string out;
    for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
        const Inst& inst = program.code[pc];
        // Both operands are printed raw, even for opcodes that use none.
        out += std::to_string(pc) + ": " + OpcodeName(inst.op) + " " + std::to_string(inst.a) +
               " " + std::to_string(inst.b) + "\n";
    }
    return out;
}

}  // namespace vantello::engine
