/*
 * Takes the end of a text, finds one text in another, and recognises and reads integers written in
 * decimal or hexadecimal. The integer check and the conversion both go through ParseInteger, so
 * they can't disagree about what is accepted. That parser strips blanks, sign and prefix, then
 * hands the remaining digits to one of two digit readers, where an empty result means the text is
 * refused.
 */
#include "support/common.h"

#include <optional>
#include <stdexcept>

namespace Common {

std::u16string RightChars(std::u16string_view text, std::size_t count) {
    // Capping the count at the length keeps the subtraction below from wrapping around.
    const std::size_t n = count < text.size() ? count : text.size();
    return std::u16string(text.substr(text.size() - n));
}

std::size_t PosOf(std::u16string_view searched, std::u16string_view sought) {
    if (searched.empty() || sought.empty() || sought.size() > searched.size()) return 0;
    // find counts from 0, so the result is shifted by one: "c" in "abc" gives 3, leaving 0 free
    // for "not found".
    const std::size_t index = searched.find(sought);
    return index == std::u16string_view::npos ? 0 : index + 1;
}

namespace {

bool IsDecimalDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Digits after a hexadecimal prefix: leading zeros are free, then at most eight digits.
std::optional<std::uint32_t> ParseHexDigits(std::u16string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char16_t c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // Skips zeros only while no other digit has been seen. Once `value` is nonzero it stays
        // so, because at most eight digits are shifted into its 32 bits.
        if (value == 0 && digit == 0) continue;
        if (++significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Decimal digits with the sign applied; nullopt outside the signed 32-bit range.
std::optional<std::int32_t> ParseDecimalDigits(std::u16string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    // One more than INT32_MAX is allowed as magnitude for the negative bound.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char16_t c : digits) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after each digit stops a long text before the 64-bit magnitude could overflow.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// The sign comes before the prefix, so "-$1" is accepted and "$-1" is not. A blank after the sign
// is refused, as is a prefix with no digits after it. A lone "0" has no prefix and is read as
// decimal.
std::optional<std::int32_t> ParseInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::u16string_view rest = text.substr(i);

    std::size_t prefixLength = 0;
    if (!rest.empty() && (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')) {
        prefixLength = 1;
    } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        prefixLength = 2;
    }
    if (prefixLength == 0) return ParseDecimalDigits(rest, negative);

    const std::optional<std::uint32_t> bits = ParseHexDigits(rest.substr(prefixLength));
    if (!bits) return std::nullopt;
    // Unsigned negation wraps modulo 2^32: for "-$1" it gives FFFFFFFF, which the cast reads as
    // -1.
    const std::uint32_t signedBits = negative ? 0u - *bits : *bits;
    return static_cast<std::int32_t>(signedBits);  // two's complement reading of the 32 bits
}

}  // namespace

bool IsInteger(std::u16string_view text) {
    return ParseInteger(text).has_value();
}

std::int32_t IntegerValue(std::u16string_view text) {
    const std::optional<std::int32_t> value = ParseInteger(text);
    if (!value) throw std::invalid_argument("IntegerValue: the text is no integer text");
    return *value;
}

}  // namespace Common
