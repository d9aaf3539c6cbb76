// Parser: pattern text (UTF-16) -> syntax tree. Implements the flavour's grammar (ES3 with the
// Annex B leniency) and raises its syntax errors with the offset of the first fault from the left.
// Tested by tests/engine/parser_test.cpp and semantics_test.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/syntax/syntax_tree.h"

namespace vantello::engine {

struct ParsedPattern {
    NodePtr root;
    std::uint32_t group_count = 0;
    bool has_backrefs = false;
    bool has_lookahead = false;
};

// Lookaheads nested deeper than this fail with Error(kErrSyntax) at the '(' that goes too deep:
// each level keeps the captures of the levels inside it, so memory and time would grow with the
// square of the depth (as for kMaxNullableLoopNesting).
inline constexpr std::uint32_t kMaxLookaheadNesting = 1000;

// Throws Error(5017..5021, offset). Uses no recursion: nesting depth is limited only by memory,
// except for lookaheads (kMaxLookaheadNesting).
ParsedPattern Parse(std::u16string_view pattern);

}  // namespace vantello::engine
