/*
 * Recognises by its instructions alone a compiled program that a plain scan can match. Every other
 * shape gives nullopt, which is an ordinary answer and not an error.
 */
#include "engine/class_run.h"

namespace vantello::engine {

std::optional<ClassRun> ClassRun::Of(const Program& program) {
    const std::vector<Inst>& code = program.code;
    // min copies, the loop Split, Match.
    if (program.group_count != 0 || code.size() < 3) return std::nullopt;
    // For \d{2,} the code is kClass, kClass, Split, Match: size 4, so min is 2, and the Split at
    // index 2 must have a = 1 and b = 3.
    const std::size_t min = code.size() - 2;
    const Inst& unit = code[0];
    if (unit.op != Opcode::kClass && unit.op != Opcode::kChar) return std::nullopt;
    for (std::size_t pc = 1; pc < min; ++pc)
        if (code[pc].op != unit.op || code[pc].a != unit.a) return std::nullopt;
    const Inst& split = code[min];
    // The order of the targets counts: a goes back to the last copy, b leaves for Match. With the
    // two swapped the program is refused.
    if (split.op != Opcode::kSplit || split.a != min - 1 || split.b != min + 1 ||
        code[min + 1].op != Opcode::kMatch)
        return std::nullopt;
    CharClass units = unit.op == Opcode::kClass
                          ? program.classes[unit.a]
                          : CharClass({UnitRange(char16_t(unit.a), char16_t(unit.a))});
    return ClassRun(std::move(units), min);
}

}  // namespace vantello::engine
