/*
 * Renders search results as ASCII strings that a test can compare with one literal. Describe
 * drives a Searcher over the subject, reads the bounds from slots after each successful search and
 * escapes matched text through Printable.
 */
#include "tests/engine/test_util.h"

#include <cstdio>
#include <vector>

namespace vantello::engine::testing {

std::u16string U16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
        } else {
            // Backslash, u, four hex digits and the terminator take 7 bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

std::string Describe(const Pattern& re, std::u16string_view subject, bool global,
                     MatcherChoice choice, const SearchLimits& limits) {
    Searcher searcher(re.program(), subject, choice, limits);
    // A start and end per group; pair 0 is the whole match.
    std::vector<std::int32_t> slots(2 * std::size_t(re.groupCount() + 1));
    std::string out;
    std::size_t from = 0;
    // Equality lets an empty match at the subject's end be found.
    while (from <= subject.size() && searcher.Search(from, slots)) {
        if (!out.empty()) out += " ; ";
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "@" + std::string.
        out += '@';
        out += std::to_string(slots[0]);
        out += ':';
        out += Printable(subject.substr(std::size_t(slots[0]), std::size_t(slots[1] - slots[0])));
        for (int g = 1; g <= re.groupCount(); ++g) {
            const std::int32_t b = slots[2 * g], e = slots[2 * g + 1];
            out += ",";
            out += b < 0 ? "~" : Printable(subject.substr(std::size_t(b), std::size_t(e - b)));
        }
        if (!global) break;
        // An empty match at 3 resumes at 4, or it would repeat forever; a match from 3 to 5
        // resumes at 5.
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return out.empty() ? "none" : out;
}

}  // namespace vantello::engine::testing
