// GUIDs (interface and class identifiers) and their braced text form
// "{7F3A84DA-31A0-45FC-BB6A-390300FBC439}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required, hex digits of either case).
std::optional<GUID> TryParseGuid(std::string_view text);

// Same, for identifiers written in the source: a malformed text is a programming error and
// fails the build when used in a constant expression.
consteval GUID Guid(std::string_view text);

// Upper-case braced form.
std::string GuidToString(const GUID& guid);

// --- implementation of the compile-time parser -------------------------------------------
namespace detail {
consteval std::uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    throw "not a hexadecimal digit in a GUID literal";
}
consteval std::uint32_t HexField(std::string_view text, std::size_t at, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[at + i]);
    return value;
}
}  // namespace detail

consteval GUID Guid(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        throw "malformed GUID literal";
    GUID g;
    g.Data1 = detail::HexField(text, 1, 8);
    g.Data2 = static_cast<std::uint16_t>(detail::HexField(text, 10, 4));
    g.Data3 = static_cast<std::uint16_t>(detail::HexField(text, 15, 4));
    g.Data4[0] = static_cast<std::uint8_t>(detail::HexField(text, 20, 2));
    g.Data4[1] = static_cast<std::uint8_t>(detail::HexField(text, 22, 2));
    for (std::size_t i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(detail::HexField(text, 25 + 2 * i, 2));
    return g;
}

}  // namespace com
