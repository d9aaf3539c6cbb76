// A pattern error as vantello-match shows it: the pattern on a line of its own and, under it, a
// caret under the offending character (after the end when a closing ')' or ']' is missing).
// Line breaks and tabs in the pattern are shown as \n, \r and \t so that the pattern stays on
// one line and the caret stays under its character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantello::tools {

// Two lines, each ending in "\n". `offset` is in UTF-16 code units.
std::string PatternWithCaret(std::u16string_view pattern, std::size_t offset);

}  // namespace vantello::tools
