/*
 * Decodes a fuzzer's bytes into flags and UTF-16 fields, and prints such an input when a check
 * fails. DecodeInput makes one pass and rejects nothing: a byte that fits no other form picks a
 * unit from the table. Fail shows the fields through Printable and then aborts.
 */
#include "tests/fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace vantello::fuzz {
namespace {

// Units with case partners that the flavour treats specially, line terminators, surrogates.
constexpr char16_t kSpecialUnits[] = {
    u'\u017F', u'\u212A', u'\u00C0',        u'\u00E0',        u'\u03C3', u'\u03C2', u'\u03A3',
    u'\u00DF', u'\u1E9E', u'\u2028',        u'\u2029',        u'\u0130', u'\u0131', u'\u00B5',
    u'\u039C', u'\u01C5', char16_t(0xD83D), char16_t(0xDE00), u'\u00A0', u'\uFFFF', u'\u0000',
    u'\u00FF', u'\u0178', u'\u0100',        u'\u0101',        u'\u1E60', u'\u1E9B', u'\u2126',
    u'\u03C9', u'\u0345', u'\u0399',        u'\u1FBE',
};

}  // namespace

FuzzInput DecodeInput(const std::uint8_t* data, std::size_t size, std::size_t max_fields) {
    FuzzInput in;
    in.fields.resize(1);
    if (size == 0) {
        in.fields.resize(max_fields);
        return in;
    }
    // For example, a first byte of 0x05 gives flags 1 and global true.
    in.flags = data[0] & 3u;
    in.global = (data[0] & 4u) != 0;
    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t b = data[i];
        // Once max_fields is reached, a further 0xFE falls through to the table.
        if (b == 0xFE && in.fields.size() < max_fields) {
            in.fields.emplace_back();
        } else if (b == 0xFF && i + 2 < size) {
            // The bytes FF 3D D8 give the unit 0xD83D.
            in.fields.back().push_back(char16_t(data[i + 1] | (data[i + 2] << 8)));
            i += 2;
        } else if (b < 0x80) {
            in.fields.back().push_back(char16_t(b));
        } else {
            in.fields.back().push_back(kSpecialUnits[b % std::size(kSpecialUnits)]);
        }
    }
    // Pads with empty fields, so callers may index up to max_fields unchecked.
    in.fields.resize(max_fields);
    return in;
}

std::string Printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        // The backslash is escaped too, so a literal one cannot be mistaken for an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(char(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

void Fail(const std::string& what, const FuzzInput& input) {
    std::fprintf(stderr, "\n*** %s\n    flags=%u global=%d\n", what.c_str(), input.flags,
                 int(input.global));
    for (std::size_t i = 0; i < input.fields.size(); ++i)
        std::fprintf(stderr, "    field %zu: \"%s\"\n", i, Printable(input.fields[i]).c_str());
    std::abort();
}

}  // namespace vantello::fuzz
