// Parser: pattern text (UTF-16) -> syntax tree. Implements the flavour's grammar (ES3 with the
// Annex B leniency) and raises its syntax errors with the offset of the first fault from the left.
// Tested by tests/engine/parser_test.cpp and semantics_test.cpp.
#pragma once

#include <string_view>

#include "engine/syntax_tree.h"

namespace vantello::engine {

struct ParsedPattern {
    NodePtr root;
    std::uint32_t group_count = 0;
    bool has_backrefs = false;
    bool has_lookahead = false;
};

// Throws Error(5017..5021, offset). Uses no recursion: nesting depth is limited only by memory.
ParsedPattern Parse(std::u16string_view pattern);

}  // namespace vantello::engine
