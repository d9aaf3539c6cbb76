// JSON strings that carry UTF-16 exactly, lone surrogates included, over a JSON library that
// works in UTF-8 and refuses a lone surrogate escape ("\ud800").
//
// The trick is a reversible marking inside string literals, with the noncharacter U+FDD0 as the
// marker (it never needs to be valid text of its own, so it can be escaped unambiguously):
//   lone surrogate S (U+D800..U+DFFF)  <->  U+FDD0 U+E000+(S-U+D800)   (a private-use unit)
//   a real U+FDD0                      <->  U+FDD0 U+FDD0
// On input, ProtectLoneSurrogates rewrites the raw request text before the library parses it and
// UnmarkedUtf16 turns each parsed string back into its exact UTF-16 form. On output, MarkedUtf8
// gives the library a string it can hold, and EscapeMarks turns the marks in the library's
// serialised text into "\udXXX" escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantello::tools {

// Rewrites every lone surrogate escape (and every U+FDD0, raw or escaped) inside the string
// literals of a JSON text into its marked form. Everything else, malformed JSON included, is
// left for the parser to judge.
std::string ProtectLoneSurrogates(std::string_view json);

// A string as the parser gave it (UTF-8, marked) back to exact UTF-16; nullopt if it is not valid
// UTF-8 or carries a broken mark (which ProtectLoneSurrogates never produces).
std::optional<std::u16string> UnmarkedUtf16(std::string_view markedUtf8);

// UTF-16 (lone surrogates allowed) to marked UTF-8, for the library to serialise.
std::string MarkedUtf8(std::u16string_view text);

// The library's serialised text (UTF-8, not ASCII-escaped) with each mark turned back:
// a marked surrogate becomes the escape "\udXXX", a doubled U+FDD0 one U+FDD0.
std::string EscapeMarks(std::string_view serialised);

}  // namespace vantello::tools
