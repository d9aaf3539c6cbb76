#include "engine/program/instruction.h"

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

std::optional<UnitChoice> UnitChoiceOf(const Program& program, const Inst& in) {
    if (!IsConsuming(in.op)) return std::nullopt;
    UnitChoice choice;
    if (in.op == Opcode::kChar) {
        // One unit, without building its set: a pasted literal has a million of them.
        choice.units[choice.count++] = char16_t(in.a);
        return choice;
    }
    const CharClass accepted = AcceptedUnits(program, in);
    for (const UnitRange& r : accepted.ranges()) {
        if (std::size_t(r.second - r.first) + 1 + choice.count > UnitChoice::kMaxUnits)
            return std::nullopt;
        for (std::uint32_t u = r.first; u <= r.second; ++u)
            choice.units[choice.count++] = char16_t(u);
    }
    if (choice.count == 0) return std::nullopt;
    return choice;
}

}  // namespace vantello::engine
