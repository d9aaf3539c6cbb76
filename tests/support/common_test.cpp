/*
 * Checks the text helpers, the summary line of a run and the reading back of result lines. Most
 * tests walk a table of inputs with expected outcomes, so a new case is usually one more row. The
 * helpers work on UTF-16 code units, and IsInteger and IntegerValue are tested as a pair: a text
 * the first accepts has a value, and a text it refuses makes the second throw.
 */
#include "support/common.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/result_lines.h"
#include "support/run_summary.h"

namespace {

using Common::IntegerValue;
using Common::IsInteger;
using Common::PosOf;
using Common::RightChars;

struct RightCharsCase {
    std::u16string text;
    std::size_t count;
    std::u16string expected;
};

// A count beyond the length gives the whole text. SIZE_MAX is there because an unchecked start of
// size minus count would wrap: for "abc", 3 - SIZE_MAX comes out as 4, past the end.
TEST(RightChars, TakesTheTailOrTheWholeText) {
    const RightCharsCase cases[] = {
        {u"", 0, u""},
        {u"", 5, u""},
        {u"abc", 0, u""},
        {u"abc", 1, u"c"},
        {u"abc", 2, u"bc"},
        {u"abc", 3, u"abc"},
        {u"abc", 4, u"abc"},
        {u"abc", SIZE_MAX, u"abc"},
        {u"[0] value", 5, u"value"},
        // UTF-16 code units are counted: a surrogate pair is two units.
        {u"a\U0001F600", 1, u"\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RightChars(c.text, c.count), c.expected)
            << "count " << c.count << " of text of length " << c.text.size();
    }
}

TEST(RightChars, LongTextGivesExactlyTheFinalUnits) {
    // 400000 units less a tail of 300000 puts the start at index 100000. The single 'A' there
    // shows a start that is one unit off, since both neighbours are 'x'.
    std::u16string text(400000, u'x');
    text[100000] = u'A';  // the first unit of the last 300000
    const std::u16string tail = RightChars(text, 300000);
    ASSERT_EQ(tail.size(), 300000u);
    EXPECT_EQ(tail.front(), u'A');
}

struct PosOfCase {
    std::u16string searched;
    std::u16string sought;
    // One-based position of the first occurrence, or 0 when there is none.
    std::size_t expected;
};

// In "[10] x" the bracket has index 3, so the result is 4. An empty sought text gives 0, unlike
// std::u16string::find, which would report a hit at the start. Case matters: "B" is not found in
// "abc".
TEST(PosOf, FindsTheFirstOccurrenceOneBased) {
    const PosOfCase cases[] = {
        {u"abc", u"abc", 1}, {u"abcabc", u"bc", 2}, {u"[10] x", u"]", 4}, {u"abc", u"c", 3},
        {u"abc", u"", 0},    {u"", u"a", 0},        {u"", u"", 0},        {u"abc", u"abcd", 0},
        {u"abc", u"B", 0},   {u"aab", u"ab", 2},    {u"abc", u"x", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosOf(c.searched, c.sought), c.expected)
            << "searched length " << c.searched.size() << ", sought length " << c.sought.size();
    }
}

struct IntegerCase {
    std::u16string text;
    std::int32_t value;
};

// Hexadecimal texts are read as 32-bit patterns, so $FFFFFFFF is -1 and -$FFFFFFFF is 1, while
// negating $80000000 wraps back to INT32_MIN. Decimal texts are limited by value and not by digit
// count, which the long runs of leading zeros show.
TEST(IsInteger, AcceptsIntegerTextsWithTheirValues) {
    const IntegerCase cases[] = {
        {u"0", 0},
        {u"-0", 0},
        {u"   +42", 42},
        {u"  -17", -17},
        {u"2147483647", 2147483647},
        {u"-2147483648", INT32_MIN},
        {u"00000000000000000000123", 123},
        {u"-000000000000000000000123", -123},
        {u"$1F", 31},
        {u"x1f", 31},
        {u"X1F", 31},
        {u"0x1F", 31},
        {u"0X1f", 31},
        {u"-$10", -16},
        {u"+0x10", 16},
        {u"$FFFFFFFF", -1},
        {u"0xffffffff", -1},
        {u"-$FFFFFFFF", 1},
        {u"$80000000", INT32_MIN},
        {u"-$80000000", INT32_MIN},
        {u"$7FFFFFFF", 2147483647},
        {u"$000000000FFFFFFFF", -1},  // leading zeros after the prefix are free
        {u"$0", 0},
        {u" 1", 1},
    };
    for (const auto& c : cases) {
        const std::string shown(c.text.begin(), c.text.end());
        // Stops here on a refusal, because IntegerValue on the next line would throw for a text
        // that is no integer.
        ASSERT_TRUE(IsInteger(c.text)) << shown;
        EXPECT_EQ(IntegerValue(c.text), c.value) << shown;
    }
}

// Spaces may lead but not trail, and a tab or a no-break space does not count as one. At most one
// sign is allowed, directly before the number. The last case gives its length explicitly so that
// the NUL stays in the text; without it the text would be plain "1", which is valid.
TEST(IsInteger, RejectsEverythingElse) {
    const std::u16string cases[] = {
        u"",           u"   ",         u"+",
        u"-",          u"$",           u"x",
        u"0x",         u"-0X",         u"1 ",
        u"\t1",        u"- 1",         u"+-1",
        u"--1",        u"1.0",         u"1e3",
        u"2147483648", u"-2147483649", u"99999999999999999999",
        u"$100000000", u"0x1FFFFFFFF", u"-$123456789",
        u"00x1",       u"0$1",         u"1A",
        u"$G",         u"0x1g",        u"\u00A01",
        u"\uFF11",     u"1 2",         std::u16string(u"1\0", 2),
    };
    for (const auto& text : cases) {
        const std::string shown(text.begin(), text.end());
        EXPECT_FALSE(IsInteger(text)) << "'" << shown << "'";
        EXPECT_THROW(IntegerValue(text), std::invalid_argument) << "'" << shown << "'";
    }
}

}  // namespace

// Time is rounded to whole milliseconds before the unit is chosen: 499us becomes 0 and shows as "<
// 1 ms", 500us becomes 1 ms, and 999'500us becomes 1000 ms and so moves on to "1,0 s". Seconds
// have one decimal after a comma, so 1234.96 s gives 1235,0. The noun is plural from 2 on, and
// thousands are grouped with a no-break space.
TEST(RunSummary, CountsAndDurationsInFrench) {
    using namespace std::chrono_literals;
    struct Row {
        std::int64_t matches;
        std::chrono::nanoseconds elapsed;
        std::u16string line;
    };
    const Row rows[] = {
        {0, 0ns, u"aucune correspondance \u00B7 < 1 ms"},
        {1, 499us, u"1 correspondance \u00B7 < 1 ms"},
        {2, 500us, u"2 correspondances \u00B7 1 ms"},
        {999, 12'345us, u"999 correspondances \u00B7 12 ms"},
        {1000, 999'499us, u"1\u00A0000 correspondances \u00B7 999 ms"},
        {5, 999'500us, u"5 correspondances \u00B7 1,0 s"},
        {3'185'761, 4'210ms, u"3\u00A0185\u00A0761 correspondances \u00B7 4,2 s"},
        {12, 1'234'960ms, u"12 correspondances \u00B7 1\u00A0235,0 s"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RunSummary::Line(row.matches, row.elapsed), row.line) << row.matches;
}

// A sub-match line does not name its match, so the number must come from the match line above it:
// row 5 holds only [3] and belongs to the [12] of row 4. A line without a readable number gives -1
// for both, even when indented below a match as row 7 is.
TEST(ResultLinesLocate, MatchAndSubMatchLinesAreReadBack) {
    const std::vector<std::u16string> lines = {
        u"[0] a]b", u"          [0] x", u"          [1] [2] y", u"[1] ",
        u"[12] z",  u"          [3] ",  u"-- rien --",          u"          [x] bad"};
    // Locate gets its lines through this callback. The index is not range-checked, so it must stay
    // within rows 0 to 7.
    const auto lineAt = [&](int row) { return lines[static_cast<std::size_t>(row)]; };
    struct Row {
        int row, match, subMatch;
    };
    const Row rows[] = {{0, 0, -1},  {1, 0, 0},  {2, 0, 1},   {3, 1, -1},
                        {4, 12, -1}, {5, 12, 3}, {6, -1, -1}, {7, -1, -1}};
    for (const Row& row : rows) {
        const ResultLines::LinePlace place = ResultLines::Locate(lineAt, row.row);
        EXPECT_EQ(place.match, row.match) << row.row;
        EXPECT_EQ(place.subMatch, row.subMatch) << row.row;
    }
}
