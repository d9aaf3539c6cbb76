// What each instruction does to the text, defined once for every matcher and analysis (as RE2's
// Prog::Inst::Matches): whether it consumes a unit, which units it accepts, and whether a
// zero-width assertion holds at a position. Tested by tests/engine/semantics_test.cpp, which runs
// one table through every matcher.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/program/program.h"
#include "engine/simd/unit_scan.h"
#include "engine/syntax/canonicalize.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

// Char, CharFold and Class: the instructions that consume one code unit.
constexpr bool IsConsuming(Opcode op) noexcept {
    return op == Opcode::kChar || op == Opcode::kCharFold || op == Opcode::kClass;
}

// ^ and $ (with and without Multiline), \b and \B: zero-width tests of the text around a position.
constexpr bool IsAssertion(Opcode op) noexcept {
    switch (op) {
        case Opcode::kLineStart:
        case Opcode::kLineEnd:
        case Opcode::kLineStartMulti:
        case Opcode::kLineEndMulti:
        case Opcode::kWordBoundary:
        case Opcode::kNotWordBoundary:
            return true;
        default:
            return false;
    }
}

// Whether the consuming instruction `in`, whose opcode is kOp, accepts `unit`. The hot loops call
// this form where the opcode is already known, so that no second switch runs.
template <Opcode kOp>
inline bool AcceptsUnit(const Program& program, const Inst& in, char16_t unit) noexcept {
    if constexpr (kOp == Opcode::kChar) {
        return unit == in.a;
    } else if constexpr (kOp == Opcode::kCharFold) {
        return Canonicalize(unit) == in.a;
    } else {
        static_assert(kOp == Opcode::kClass, "only consuming instructions accept units");
        return program.classes[in.a].Contains(unit);
    }
}

// Calls `f` with a test of whether the consuming instruction `in` accepts a unit, specialised on
// its opcode: a loop over units inside `f` is compiled once per kind, with no switch per unit.
template <class F>
inline void WithUnitTest(const Program& program, const Inst& in, F&& f) {
    switch (in.op) {
        case Opcode::kChar:
            f([&](char16_t u) { return AcceptsUnit<Opcode::kChar>(program, in, u); });
            break;
        case Opcode::kCharFold:
            f([&](char16_t u) { return AcceptsUnit<Opcode::kCharFold>(program, in, u); });
            break;
        default:
            f([&](char16_t u) { return AcceptsUnit<Opcode::kClass>(program, in, u); });
            break;
    }
}

// Whether `in` accepts `unit`; false for an instruction that consumes nothing.
inline bool Accepts(const Program& program, const Inst& in, char16_t unit) noexcept {
    switch (in.op) {
        case Opcode::kChar:
            return AcceptsUnit<Opcode::kChar>(program, in, unit);
        case Opcode::kCharFold:
            return AcceptsUnit<Opcode::kCharFold>(program, in, unit);
        case Opcode::kClass:
            return AcceptsUnit<Opcode::kClass>(program, in, unit);
        default:
            return false;
    }
}

// The set of units that the consuming instruction `in` accepts (what Accepts says yes to).
CharClass AcceptedUnits(const Program& program, const Inst& in);

// The same as a UnitChoice (in ascending order) when the instruction accepts one to
// UnitChoice::kMaxUnits units; nullopt for more, none, or an instruction that consumes none.
std::optional<UnitChoice> UnitChoiceOf(const Program& program, const Inst& in);

// Whether the assertion `op` holds at position `pos` of a text of `n` units; false for an
// instruction that is no assertion.
inline bool AssertionHolds(Opcode op, const char16_t* text, std::ptrdiff_t pos,
                           std::ptrdiff_t n) noexcept {
    switch (op) {
        case Opcode::kLineStart:
            return pos == 0;
        case Opcode::kLineEnd:
            return pos == n;
        case Opcode::kLineStartMulti:
            return pos == 0 || IsLineBreak(text[pos - 1]);
        case Opcode::kLineEndMulti:
            return pos == n || IsLineBreak(text[pos]);
        case Opcode::kWordBoundary:
        case Opcode::kNotWordBoundary: {
            const bool before = pos > 0 && IsWordUnit(text[pos - 1]);
            const bool after = pos < n && IsWordUnit(text[pos]);
            return (before != after) == (op == Opcode::kWordBoundary);
        }
        default:
            return false;
    }
}

}  // namespace vantello::engine
