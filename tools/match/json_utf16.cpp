#include "tools/match/json_utf16.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/com/utf8.h"

namespace vantello::tools {
namespace {

constexpr char16_t kMark = 0xFDD0;
constexpr char16_t kPrivateBase = 0xE000;
constexpr std::string_view kMarkUtf8 = "\xEF\xB7\x90";  // U+FDD0

bool IsSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}
bool IsHigh(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

std::string UnitEscape(std::uint32_t unit) {
    // Six characters and the final NUL fit for any unit up to 0xFFFF.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(unit));
    return text;
}

// The value of a "\uXXXX" escape starting at `at`, or nullopt when there is none there.
std::optional<std::uint32_t> EscapeAt(std::string_view json, std::size_t at) {
    // The length test comes first, so `at` may lie at or past the end, as it can when the caller
    // looks for a second escape.
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = json[i];
        value *= 16;
        if (c >= '0' && c <= '9')
            value += static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value += static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value += static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

}  // namespace

std::string ProtectLoneSurrogates(std::string_view json) {
    std::string out;
    // Only a starting size: a lone surrogate's 6 bytes become 12, a raw mark's 3 become 12.
    out.reserve(json.size());
    bool inString = false;
    for (std::size_t i = 0; i < json.size();) {
        const char c = json[i];
        if (!inString) {
            inString = c == '"';
            out += c;
            ++i;
        } else if (c == '"') {
            inString = false;
            out += c;
            ++i;
        } else if (json.substr(i, kMarkUtf8.size()) == kMarkUtf8) {
            out += UnitEscape(kMark) + UnitEscape(kMark);
            i += kMarkUtf8.size();
        } else if (c != '\\') {
            out += c;
            ++i;
        } else if (const auto unit = EscapeAt(json, i)) {
            const auto next = EscapeAt(json, i + 6);
            if (IsHigh(*unit) && next && IsLow(*next)) {  // a proper pair: the parser's job
                out.append(json.substr(i, 12));
                i += 12;
                continue;
            }
            if (IsSurrogate(*unit))
                out += UnitEscape(kMark) + UnitEscape(kPrivateBase + (*unit - 0xD800));
            else if (*unit == kMark)
                out += UnitEscape(kMark) + UnitEscape(kMark);
            else
                out.append(json.substr(i, 6));
            i += 6;
        } else {  // another escape ("\n", "\\", "\"", ...): keep both characters together
            out.append(json.substr(i, 2));
            i += 2;
        }
    }
    return out;
}

std::optional<std::u16string> UnmarkedUtf16(std::string_view markedUtf8) {
    std::optional<std::u16string> text = com::FromUtf8(markedUtf8);
    if (!text) return std::nullopt;
    // Unmarked in place: a mark and its partner become one unit, so the text only shrinks and
    // a large subject is never held twice.
    std::u16string& units = *text;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c != kMark) {
            units[kept++] = c;
            continue;
        }
        // Steps onto the mark's partner; a mark that ends the text has none.
        if (++i == units.size()) return std::nullopt;
        const char16_t what = units[i];
        if (what == kMark)
            units[kept++] = kMark;
        else if (what >= kPrivateBase && what < kPrivateBase + 0x800)
            units[kept++] = static_cast<char16_t>(0xD800 + (what - kPrivateBase));
        else
            return std::nullopt;
    }
    units.resize(kept);
    return text;
}

}  // namespace vantello::tools
