/*
 * Writes JSON tokens to an Output as soon as they are known, so no answer is built up here as a
 * whole. Text given in UTF-8 is decoded first and then shares the escaping of UTF-16 text. Objects
 * get their punctuation by hand in a fixed order, and error members come without braces so that a
 * caller can put them inside an object it has already opened.
 */
#include "tools/match/json_writer.h"

#include <cstdio>

#include "platform/com/utf8.h"

namespace vantello::tools::json {
namespace {

bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

void WriteUnitEscape(Output& out, unsigned unit) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", unit);
    out.Write(std::string_view(text, 6));
}

void WriteNumber(Output& out, long long value) {
    // The longest value, -9223372036854775808, takes 20 characters and the terminating zero.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%lld", value);
    out.Write(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

void WriteString(Output& out, std::u16string_view text) {
    out.Write('"');
    std::size_t plainFrom = 0;  // runs of ordinary text go out in one conversion
    const auto flushPlain = [&](std::size_t upTo) {
        if (upTo > plainFrom) out.WriteUtf16(text.substr(plainFrom, upTo - plainFrom));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            ++i;  // a proper pair: ordinary text
            continue;
        }
        const bool lone = IsHigh(c) || IsLow(c);
        // Both halves of a surrogate pair lie above 0x20, so an unpaired one has to be excluded by
        // name or it would pass as plain text.
        if (!lone && c >= 0x20 && c != u'"' && c != u'\\') continue;
        flushPlain(i);
        plainFrom = i + 1;
        switch (c) {
            case u'"':
                out.Write("\\\"");
                break;
            case u'\\':
                out.Write("\\\\");
                break;
            case u'\b':
                out.Write("\\b");
                break;
            case u'\f':
                out.Write("\\f");
                break;
            case u'\n':
                out.Write("\\n");
                break;
            case u'\r':
                out.Write("\\r");
                break;
            case u'\t':
                out.Write("\\t");
                break;
            // What gets here is a control character without a short escape or a lone surrogate,
            // which therefore never reaches WriteUtf16.
            default:
                WriteUnitEscape(out, c);
        }
    }
    flushPlain(text.size());
    out.Write('"');
}

void WriteUtf8String(Output& out, std::string_view utf8) {
    if (const std::optional<std::u16string> text = com::FromUtf8(utf8))
        return WriteString(out, *text);
    std::u16string lossy;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 1;
        // Tries one to four bytes until they decode as a character: C3 A9 fails at length 1 and
        // succeeds at 2. If no length works, one byte becomes U+FFFD and the scan resumes at the
        // next, so 41 FF 42 gives A, U+FFFD, B.
        while (length <= 4 && i + length <= utf8.size() && !com::FromUtf8(utf8.substr(i, length)))
            ++length;
        if (length <= 4 && i + length <= utf8.size()) {
            lossy += *com::FromUtf8(utf8.substr(i, length));
            i += length;
        } else {
            lossy += u'\xFFFD';
            ++i;
        }
    }
    WriteString(out, lossy);
}

void WriteMatch(Output& out, std::u16string_view subject, MatchSlots slots) {
    const auto part = [&](std::size_t k) {
        return subject.substr(std::size_t(slots[2 * k]),
                              std::size_t(slots[2 * k + 1] - slots[2 * k]));
    };
    out.Write("{\"index\":");
    WriteNumber(out, slots[0]);
    out.Write(",\"length\":");
    WriteNumber(out, slots[1] - slots[0]);
    out.Write(",\"value\":");
    WriteString(out, part(0));
    out.Write(",\"submatches\":[");
    // Slots come in start and end pairs, pair 0 being the whole match. With 2,5,-1,-1,3,4 the
    // index is 2, the length 3, and the submatches are null and the one unit at 3.
    for (std::size_t k = 1; 2 * k < slots.size(); ++k) {
        if (k > 1) out.Write(',');
        if (slots[2 * k] < 0)
            out.Write("null");
        else
            WriteString(out, part(k));
    }
    out.Write("]}");
}

void WriteErrorMembers(Output& out, com::HRESULT hr, std::string_view message,
                       std::optional<std::size_t> offset, bool withOffset) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    out.Write("\"code\":");
    // The low 16 bits only: 0x800A1399 gives 0x1399, written as 5017.
    WriteNumber(out, static_cast<long long>(static_cast<unsigned>(hr) & 0xFFFFu));
    out.Write(",\"hresult\":\"");
    out.Write(code);
    out.Write("\",\"message\":");
    WriteUtf8String(out, message);
    if (!withOffset) return;
    out.Write(",\"offset\":");
    if (offset)
        WriteNumber(out, static_cast<long long>(*offset));
    else
        out.Write("null");
}

}  // namespace vantello::tools::json
