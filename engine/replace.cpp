// The flavour's replacement tokens: $$ -> $, $& the match, $` before it, $' after it,
// $nn (01-99) group nn when it exists else $n and the digit, $n (1-9) group n when it exists;
// anything else, $0 and $00 included, stays literal. A group that did not take part gives "".
#include "engine/replace.h"

namespace vantello::engine {
namespace {

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

void AppendGroup(std::u16string& out, std::u16string_view subject,
                 std::span<const std::int32_t> slots, std::size_t group) {
    const std::int32_t begin = slots[2 * group], end = slots[2 * group + 1];
    if (begin >= 0 && end >= begin)
        out.append(subject.substr(std::size_t(begin), std::size_t(end - begin)));
}

}  // namespace

void AppendReplacement(std::u16string& out, std::u16string_view subject,
                       std::span<const std::int32_t> slots, std::u16string_view replacement) {
    const std::size_t groups = slots.size() / 2 - 1;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        if (c != '$' || i + 1 >= replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == '$') {
            out.push_back('$');
            ++i;
        } else if (next == '&') {
            AppendGroup(out, subject, slots, 0);
            ++i;
        } else if (next == '`') {
            out.append(subject.substr(0, std::size_t(slots[0])));
            ++i;
        } else if (next == '\'') {
            out.append(subject.substr(std::size_t(slots[1])));
            ++i;
        } else if (IsDigit(next)) {
            const std::size_t one = std::size_t(next - '0');
            if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
                const std::size_t two = one * 10 + std::size_t(replacement[i + 2] - '0');
                if (two >= 1 && two <= groups) {
                    AppendGroup(out, subject, slots, two);
                    i += 2;
                    continue;
                }
            }
            if (one >= 1 && one <= groups) {
                AppendGroup(out, subject, slots, one);
                ++i;
            } else {
                out.push_back('$');  // $0, or a group that does not exist: literal
            }
        } else {
            out.push_back('$');
        }
    }
}

}  // namespace vantello::engine
