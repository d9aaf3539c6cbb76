// UTF-16 <-> UTF-8 for messages and the command line. A lone surrogate has no UTF-8 form and
// becomes U+FFFD on the way out; invalid UTF-8 on the way in is reported, not guessed at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace com {

std::string ToUtf8(std::u16string_view text);
// nullopt when `text` is not valid UTF-8 (the offset of the first bad byte goes to *badAt).
std::optional<std::u16string> FromUtf8(std::string_view text, std::size_t* badAt = nullptr);

}  // namespace com
