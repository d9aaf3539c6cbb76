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
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(unit));
    return text;
}

// The value of a "\uXXXX" escape starting at `at`, or nullopt when there is none there.
std::optional<std::uint32_t> EscapeAt(std::string_view json, std::size_t at) {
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

std::string MarkedUtf8(std::u16string_view text) {
    std::u16string marked;
    marked.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            marked += c;
            marked += text[++i];
        } else if (IsSurrogate(c)) {
            marked += kMark;
            marked += static_cast<char16_t>(kPrivateBase + (c - 0xD800));
        } else if (c == kMark) {
            marked += kMark;
            marked += kMark;
        } else {
            marked += c;
        }
    }
    return com::ToUtf8(marked);  // no lone surrogate is left, so nothing is replaced
}

std::string EscapeMarks(std::string_view serialised) {
    std::string out;
    out.reserve(serialised.size());
    for (std::size_t i = 0; i < serialised.size();) {
        if (serialised.substr(i, kMarkUtf8.size()) != kMarkUtf8) {
            out += serialised[i++];
            continue;
        }
        // What follows a mark is one three-byte UTF-8 unit: another mark or U+E000..U+E7FF.
        const std::string_view next = serialised.substr(i + 3, 3);
        if (next == kMarkUtf8) {
            out.append(kMarkUtf8);
        } else {
            const std::optional<std::u16string> unit = com::FromUtf8(next);
            const char16_t privateUnit = unit && unit->size() == 1 ? (*unit)[0] : 0;
            if (privateUnit < kPrivateBase || privateUnit >= kPrivateBase + 0x800)
                throw std::logic_error("EscapeMarks: a mark without its partner");
            out += UnitEscape(0xD800u + (privateUnit - kPrivateBase));
        }
        i += 6;
    }
    return out;
}

}  // namespace vantello::tools
