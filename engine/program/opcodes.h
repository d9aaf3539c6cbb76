// The one list of program instructions. Each entry: DEF(name, operands) where operands documents
// what Inst::a and Inst::b hold. Included once for the enum and once for the names, so the two
// cannot drift.
#pragma once

// Applies the macro passed as DEF to one entry per instruction, so each user of the list decides
// what an entry expands to. The operand text is documentation only: both the enum and the name
// table drop it. The order of entries fixes the numeric value of each Opcode, and OpcodeName uses
// that value as an index. A new entry gets its enumerator and name from here, but IsConsuming,
// IsAssertion and WellFormed treat an opcode they do not list as not consuming, no assertion and
// free of operand checks, so they may need a case.
#define VANTELLO_ENGINE_OPCODES(DEF)                                                        \
    DEF(Char, "a = code unit")                                                              \
    DEF(CharFold, "a = canonical unit; matches units with that canonical form")             \
    DEF(Class, "a = index into Program::classes")                                           \
    DEF(Split, "try a first, then b")                                                       \
    DEF(Jump, "a = target")                                                                 \
    DEF(GroupStart, "a = group; remembers where the group's current attempt starts")        \
    DEF(GroupEnd, "a = group; sets the group's capture to [start, here)")                   \
    DEF(SetMark, "a = register; register = position (start of a loop iteration)")           \
    DEF(CheckProgress, "a = register; fails when position == register (empty iteration)")   \
    DEF(LineStart, "^ without Multiline")                                                   \
    DEF(LineEnd, "$ without Multiline")                                                     \
    DEF(LineStartMulti, "^ with Multiline")                                                 \
    DEF(LineEndMulti, "$ with Multiline")                                                   \
    DEF(WordBoundary, "\\b")                                                                \
    DEF(NotWordBoundary, "\\B")                                                             \
    DEF(BackRef, "a = group")                                                               \
    DEF(BackRefFold, "a = group; compared by canonical form")                               \
    DEF(LookStart, "a = 1 for (?= ), 0 for (?! ); b = instruction after the lookahead")     \
    DEF(LookEnd, "the lookahead's body matched")                                            \
    DEF(CounterReset, "a = counter; its count = 0 (a counted repeat begins)")               \
    DEF(CounterBelowMax, "a = counter; fails when the count has reached the repeat's max")  \
    DEF(CounterAtLeastMin, "a = counter; fails while the count is below the repeat's min")  \
    DEF(CounterIncrement, "a = counter; one more iteration done")                           \
    DEF(CounterCheckProgress,                                                               \
        "a = counter, b = register; fails when an iteration past the min consumed nothing") \
    DEF(Match, "the whole pattern matched")

namespace vantello::engine {

// One byte per opcode, so the list can hold at most 256 entries. Values count up from 0 in list
// order: kChar is 0, kCharFold 1, kClass 2, kSplit 3.
enum class Opcode : unsigned char {
// Pastes a k before the name, so Char becomes kChar; the comma left after the last entry is legal
// in an enum.
#define VANTELLO_ENGINE_OPCODE_ENUM(name, operands) k##name,
    VANTELLO_ENGINE_OPCODES(VANTELLO_ENGINE_OPCODE_ENUM)
#undef VANTELLO_ENGINE_OPCODE_ENUM
};

// Gives the name as the list spells it, without the k. The string is static, so callers do not
// free it; op must be a listed enumerator, since it indexes the table directly.
const char* OpcodeName(Opcode op) noexcept;

}  // namespace vantello::engine
