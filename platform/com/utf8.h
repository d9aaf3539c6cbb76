// UTF-16 <-> UTF-8 for messages and the command line. A lone surrogate has no UTF-8 form and
// becomes U+FFFD on the way out; invalid UTF-8 on the way in is reported, not guessed at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace com {

std::string ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of the character at text[i] (a surrogate pair is one character, a lone
// surrogate U+FFFD) and returns how many UTF-16 units it took: for writers that convert as they
// go instead of building the whole string.
std::size_t AppendUtf8At(std::string& out, std::u16string_view text, std::size_t i);
// nullopt when `text` is not valid UTF-8 (the offset of the first bad byte goes to *badAt).
std::optional<std::u16string> FromUtf8(std::string_view text, std::size_t* badAt = nullptr);

}  // namespace com
