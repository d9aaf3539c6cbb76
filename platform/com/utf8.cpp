/*
 * Converts between UTF-16 and UTF-8, one character per step in both directions. ToUtf8 repeats
 * AppendUtf8At, which replaces what it cannot encode, while FromUtf8 stops at the first invalid
 * sequence and returns no partial text.
 */
#include "platform/com/utf8.h"

namespace com {

// Requires i < text.size(). The caller must advance by the returned count, or the second half of a
// pair would be read as a lone surrogate.
std::size_t AppendUtf8At(std::string& out, std::u16string_view text, std::size_t i) {
    char32_t c = text[i];
    std::size_t taken = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        taken = 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top bits go in the lead byte, the low six in the continuation
        // byte.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return taken;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) i += AppendUtf8At(out, text, i);
    return out;
}

std::optional<std::u16string> FromUtf8(std::string_view text, std::size_t* badAt) {
    std::u16string out;
    // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    auto fail = [&](std::size_t at) -> std::optional<std::u16string> {
        if (badAt) *badAt = at;
        return std::nullopt;
    };
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t c;
        // Smallest value that needs this sequence length; a smaller result is an overlong form,
        // such as C0 80 for zero.
        char32_t minimum;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            return fail(i);
        }
        for (int k = 1; k <= extra; ++k) {
            // A truncated or broken sequence is reported at its lead byte, not at the byte where
            // it breaks.
            if (i + k >= text.size()) return fail(i);
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return fail(i);
            c = (c << 6) | (next & 0x3F);
        }
        // Surrogates are refused even when well formed, and the upper bound catches leads F5 to
        // F7, which pass the mask above.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return fail(i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, split into D800 + 0x3D and DC00 + 0x200.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace com
