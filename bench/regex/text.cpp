// Text helpers for the regex benchmark (see text.h).
#include "bench/regex/text.h"

#include <fstream>
#include <iterator>

namespace vantello::bench {

// Reads whole files as bytes and converts text between UTF-8, UTF-16 and wide strings. The
// conversions do not report errors: malformed input turns into U+FFFD, so Utf8ToUtf16 never yields
// a lone surrogate and its result survives a trip through Utf16ToUtf8 and back unchanged.
// Utf16ToUtf8 can also record which UTF-16 offset each byte came from, which lets byte offsets be
// compared with unit offsets. ReadFile returns nothing if opening or reading fails, but an empty
// string for an empty file.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

namespace {

// Expects a checked code point, at most 0x10FFFF and no surrogate. U+1F600 becomes 0xF600 after
// the subtraction, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D DE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // An upper bound: no sequence yields more units than it has bytes, and a malformed byte yields
    // one.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, cp = b & 0x07, min = 0x10000;
        }
        // length is still 0 for a stray continuation byte or a lead of 0xF8 and above. The bound
        // check must come before the loop, which reads up to length - 1 bytes ahead.
        bool ok = length != 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, below 0x80. Encoded surrogates and
        // values past the Unicode range are rejected too.
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Steps over one byte only, so a good character after a broken lead survives: E2 41
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, std::vector<std::uint32_t>* unit_at_byte) {
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    if (unit_at_byte) {
        unit_at_byte->clear();
        unit_at_byte->reserve(utf16.size() * 3 / 2 + 1);
    }
    const std::size_t n = utf16.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t start = i;
        char32_t cp = utf16[i++];
        // i already points past the first unit here. A high surrogate without a partner leaves the
        // next unit unread for the following round.
        if (cp >= 0xD800 && cp <= 0xDBFF && i < n && utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i++] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        const std::size_t before = out.size();
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        // Each byte of the character gets the same start: "é!" yields 0, 0, 1, and the final push
        // below adds the end offset 2.
        if (unit_at_byte)
            unit_at_byte->insert(unit_at_byte->end(), out.size() - before,
                                 static_cast<std::uint32_t>(start));
    }
    if (unit_at_byte) unit_at_byte->push_back(static_cast<std::uint32_t>(n));
    return out;
}

std::wstring Utf16ToWideUnits(std::u16string_view utf16) {
    return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace vantello::bench
