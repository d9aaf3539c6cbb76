#include "engine/instruction.h"

namespace vantello::engine {

CharClass AcceptedUnits(const Program& program, const Inst& in) {
    switch (in.op) {
        case Opcode::kChar:
            return CharClass({{char16_t(in.a), char16_t(in.a)}});
        case Opcode::kCharFold: {
            // The canonical unit and those of its case equivalents that share its canonical form
            // (an equivalent may canonicalize elsewhere: U+017F is no 's' here).
            const char16_t canonical = char16_t(in.a);
            std::vector<UnitRange> units;
            if (Canonicalize(canonical) == canonical) units.emplace_back(canonical, canonical);
            for (const char16_t e : CaseEquivalents(canonical))
                if (Canonicalize(e) == canonical) units.emplace_back(e, e);
            return CharClass(std::move(units));
        }
        case Opcode::kClass:
            return program.classes[in.a];
        default:
            return CharClass();
    }
}

}  // namespace vantello::engine
