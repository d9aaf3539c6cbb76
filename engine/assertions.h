// The zero-width assertions ^ and $ (with and without Multiline), \b and \B, evaluated the same
// way by every matcher: whether the one at `op` holds at position `pos` of a text of `n` units.
#pragma once

#include <cstddef>

#include "engine/char_class.h"
#include "engine/opcodes.h"

namespace vantello::engine {

inline bool AssertionHolds(Opcode op, const char16_t* text, std::ptrdiff_t pos,
                           std::ptrdiff_t n) noexcept {
    switch (op) {
        case Opcode::kLineStart:
            return pos == 0;
        case Opcode::kLineEnd:
            return pos == n;
        case Opcode::kLineStartMulti:
            return pos == 0 || text[pos - 1] == u'\n' || text[pos - 1] == u'\r';
        case Opcode::kLineEndMulti:
            return pos == n || text[pos] == u'\n' || text[pos] == u'\r';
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
