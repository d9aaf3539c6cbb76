// Text helpers for the regex benchmark: reading files and converting between UTF-8 and UTF-16.
// Conversions run once per haystack, before any timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantello::bench {

// Whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// UTF-8 to UTF-16. Malformed sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD. When unit_at_byte is given it receives, for
// every byte offset of the result plus the end offset, the UTF-16 offset of the character that
// starts there (bytes inside a character map to that character's offset).
std::string Utf16ToUtf8(std::u16string_view utf16,
                        std::vector<std::uint32_t>* unit_at_byte = nullptr);

// One wchar_t per UTF-16 code unit (surrogates stay separate units), so offsets agree with UTF-16.
std::wstring Utf16ToWideUnits(std::u16string_view utf16);

}  // namespace vantello::bench
