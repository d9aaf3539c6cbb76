// JSON request strings that carry UTF-16 exactly, lone surrogates included, read with a JSON
// library that works in UTF-8 and refuses a lone surrogate escape ("\ud800"). (Answers are
// written by json_writer.h, which escapes lone surrogates itself.)
//
// The trick is a reversible marking inside string literals, with the noncharacter U+FDD0 as the
// marker (it never needs to be valid text of its own, so it can be escaped unambiguously):
//   lone surrogate S (U+D800..U+DFFF)  <->  U+FDD0 U+E000+(S-U+D800)   (a private-use unit)
//   a real U+FDD0                      <->  U+FDD0 U+FDD0
// ProtectLoneSurrogates rewrites the raw request text before the library parses it and
// UnmarkedUtf16 turns each parsed string back into its exact UTF-16 form.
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

}  // namespace vantello::tools
