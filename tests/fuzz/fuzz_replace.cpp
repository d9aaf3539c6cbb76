// Fuzz target: Replace equals a simple reference built from FindAll and the $ token rules,
// written here independently of replace.cpp. Input: flags byte (bit 2 = global), then pattern,
// subject and replacement separated by 0xFE bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/pattern.h"
#include "engine/program/program.h"
#include "engine/search.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vantello;

namespace {

// Builds the expected text in one pass: the gap before a match, the expanded replacement, then,
// after the last match, the tail. With (a)(b) on "xaby" and "$2$1", the slots are 1,3,1,2,2,3, so
// "x", "b", "a" and "y" give "xbay".
std::u16string ReferenceReplace(const engine::MatchList& matches, std::u16string_view subject,
                                std::u16string_view rep) {
    const int groups = matches.groupCount();
    // Slots hold begin/end pairs, group 0 being the whole match. An unset group has a negative
    // begin and expands to nothing.
    auto group_text = [&](std::span<const std::int32_t> slots, int g) {
        if (slots[2 * g] < 0) return std::u16string_view();
        return subject.substr(std::size_t(slots[2 * g]),
                              std::size_t(slots[2 * g + 1] - slots[2 * g]));
    };
    // -1 stands for both "not a digit" and, below, "past the end", so the token tests need no
    // separate bounds checks.
    auto digit = [](char16_t c) { return c >= '0' && c <= '9' ? int(c - '0') : -1; };
    std::u16string out;
    std::size_t copied = 0;
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const auto slots = matches.slots(m);
        // Needs matches in order and without overlap: a begin below `copied` would wrap to a huge
        // length in the unsigned subtraction.
        out.append(subject.substr(copied, std::size_t(slots[0]) - copied));
        std::size_t i = 0;
        while (i < rep.size()) {
            const char16_t c = rep[i];
            const char16_t next = i + 1 < rep.size() ? rep[i + 1] : 0;
            const int d1 = i + 1 < rep.size() ? digit(next) : -1;
            const int d2 = i + 2 < rep.size() ? digit(rep[i + 2]) : -1;
            // A lone '$' at the very end has no token to start and stays literal.
            if (c != '$' || i + 1 == rep.size()) {
                out.push_back(c);
                i += 1;
            } else if (next == '$') {
                out.push_back('$');
                i += 2;
            } else if (next == '&') {
                out.append(group_text(slots, 0));
                i += 2;
            } else if (next == '`') {
                out.append(subject.substr(0, std::size_t(slots[0])));
                i += 2;
            } else if (next == '\'') {
                out.append(subject.substr(std::size_t(slots[1])));
                i += 2;
            } else if (d1 >= 0 && d2 >= 0 && d1 * 10 + d2 >= 1 && d1 * 10 + d2 <= groups) {
                // Two digits win over one when they name an existing group. With 12 groups "$12"
                // is group 12; with 3 it falls to the next branch, giving group 1 and then a plain
                // "2". "$01" is group 1, while "$00" matches neither branch and stays literal.
                out.append(group_text(slots, d1 * 10 + d2));
                i += 3;
            } else if (d1 >= 1 && d1 <= groups) {
                out.append(group_text(slots, d1));
                i += 2;
            } else {
                out.push_back('$');  // literal; what follows is copied as it comes
                i += 1;
            }
        }
        // For an empty match this equals its begin, so the unit after it is not lost: the next gap
        // or the tail copies it.
        copied = std::size_t(slots[1]);
    }
    out.append(subject.substr(copied));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput in = fuzz::DecodeInput(data, size, 3);
    const std::u16string& pattern = in.fields[0];
    const std::u16string& subject = in.fields[1];
    const std::u16string& replacement = in.fields[2];
    std::optional<engine::Pattern> re;
    try {
        re = engine::Pattern::Compile(pattern, in.flags);
    } catch (const engine::Error&) {
        return 0;  // fuzz_parse checks the errors
    }
    // A small work bound keeps executions fast (fuzz_match checks when it may be reached).
    const engine::SearchLimits limits{.max_work = 20'000'000};
    engine::MatchList matches;
    try {
        matches = re->FindAll(subject, in.global, nullptr, &limits);
    } catch (const engine::Error& e) {
        // The work bound is the one error accepted here, and then Replace under the same limits
        // must hit it too. If Replace succeeds or throws another number, control reaches the Fail
        // below.
        if (e.number() != engine::kErrTooComplex)
            fuzz::Fail("FindAll threw " + std::to_string(e.number()), in);
        try {
            re->Replace(subject, replacement, in.global, &limits);
        } catch (const engine::Error& e2) {
            if (e2.number() == engine::kErrTooComplex) return 0;
        }
        fuzz::Fail("Replace did not report the work bound that FindAll reached", in);
    }
    // FindAll finished within the limits, so Replace is expected to as well; this call has no
    // handler, and an exception would leave the target.
    const std::u16string got = re->Replace(subject, replacement, in.global, &limits);
    const std::u16string want = ReferenceReplace(matches, subject, replacement);
    if (got != want)
        fuzz::Fail("Replace gave \"" + fuzz::Printable(got) + "\", reference \"" +
                       fuzz::Printable(want) + "\"",
                   in);
    return 0;
}
