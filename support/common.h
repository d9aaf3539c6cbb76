#pragma once
// Unit Common: small text helpers over UTF-16 code units.
// Positions are 1-based and 0 means "not found". None of the routines keeps state or
// changes its arguments; only IntegerValue raises, and only when its precondition is broken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Common {

// The last `count` code units of `text`; the whole text when count >= its length.
std::u16string RightChars(std::u16string_view text, std::size_t count);

// 1-based position of the first occurrence of `sought` in `searched`; 0 when it does not
// occur, and also when either text is empty.
std::size_t PosOf(std::u16string_view searched, std::u16string_view sought);

// True exactly when the whole text is an integer text: blanks (code 32 only), at most one
// sign, then either decimal digits whose signed value fits 32 bits, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and at most eight significant hexadecimal digits; nothing after.
bool IsInteger(std::u16string_view text);

// The value of an integer text. Decimal: the number with its sign. Hexadecimal: the 32-bit
// pattern, negated modulo 2^32 by "-", read as a signed integer (so "$FFFFFFFF" is -1).
// Throws std::invalid_argument when IsInteger(text) is false.
std::int32_t IntegerValue(std::u16string_view text);

}  // namespace Common
