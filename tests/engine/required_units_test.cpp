// Required units: which sets the analysis finds (every match holds a unit of each), and that a
// backreference search stops at the last of them instead of trying every start before it.
#include "engine/program/required_units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "engine/program/program.h"
#include "engine/search.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

std::string Unit(char16_t u) {
    if (u >= 0x20 && u < 0x7F) return std::string(1, char(u));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(u));
    return hex;
}

// "a", "a-c", "Kk" (a case-folded unit): each set's ranges, sets separated by a space.
std::string Describe(const std::vector<CharClass>& sets) {
    std::string out;
    for (const CharClass& set : sets) {
        if (!out.empty()) out += ' ';
        for (const UnitRange& r : set.ranges()) {
            out += Unit(r.first);
            if (r.second != r.first) out += "-" + Unit(r.second);
        }
    }
    return out;
}

TEST(RequiredUnits, SetsThatEveryPathToMatchGoesThrough) {
    struct Row {
        const char16_t* pattern;
        unsigned flags;
        const char* sets;  // rarest first
    };
    const Row rows[] = {
        {u"^(x)(?:a+a+)+y\\1", 0, "x y a"},
        {u"(a*)\\1b", 0, "b"},
        {u"(\\w)\\1!", 0, "! 0-9A-Z_a-z"},
        // Alternatives: only what both hold (here nothing), or what stands outside them.
        {u"(a)|b\\1", 0, ""},
        {u"(?:(a)|b)c\\1", 0, "c"},
        // Optional and repeated-from-zero parts hold nothing; once-or-more parts do.
        {u"(a)?b*\\1", 0, ""},
        {u"(a)+z\\1", 0, "z a"},
        // Lookahead bodies are not part of the match: a negative one must not count.
        {u"(?!q)(a)\\1", 0, "a"},
        {u"(?=.*q)(a)\\1", 0, "a"},
        // Case-insensitive: the folded set.
        {u"(k)\\1", kIgnoreCase, "Kk"},
    };
    for (const Row& row : rows) {
        const Pattern re = Pattern::Compile(row.pattern, row.flags);
        EXPECT_EQ(Describe(RequiredUnits(re.program())), row.sets) << Printable(row.pattern);
    }
}

TEST(RequiredUnits, BackreferenceSearchesStopAtTheLastRequiredUnit) {
    // Each start on the a's used to run the nested loop's memoised states to the end of the
    // text: five million a's ran into the work bound (2 s). Without a y nothing is tried.
    const Pattern re = Pattern::Compile(u"^(x)(?:a+a+)+y\\1", 0);
    const std::u16string no_y = u"x" + std::u16string(100'000, u'a');
    Searcher searcher(re.program(), no_y);
    std::vector<std::int32_t> slots(re.program().SlotCount());
    EXPECT_FALSE(searcher.Search(0, slots));
    EXPECT_LT(searcher.steps(), no_y.size() / 10);
    // With the y, the same search reads the text and matches all of it.
    const std::u16string with_y = no_y + u"yx";
    Searcher reading(re.program(), with_y);
    ASSERT_TRUE(reading.Search(0, slots));
    EXPECT_EQ(slots, (std::vector<std::int32_t>{0, std::int32_t(with_y.size()), 0, 1}));
    EXPECT_GT(reading.steps(), no_y.size());
}

}  // namespace
}  // namespace vantello::engine::testing
