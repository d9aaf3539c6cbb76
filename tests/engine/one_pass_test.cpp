// The one-pass matcher: which programs it takes, its hand-over to the DFA on lines longer than an
// attempt's window, and the work bound when forced. Its results are checked against the other
// matchers on the whole semantics table (semantics_test.cpp).
#include "engine/matchers/one_pass.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

struct Qualifies {
    std::u16string_view pattern;
    unsigned flags;
    bool one_pass;
};

TEST(OnePass, TakesProgramsWhereTheNextUnitDecidesEveryChoice) {
    const Qualifies cases[] = {
        {u"^([A-Z0-9]+);([^;]+);([0-9]*);([^;]*)$", kMultiline, true},
        {u"(ab|cd)(e|f)", 0, true},
        {u"(a+?)b", 0, true},           // the lazy loop's choice is forced by the next unit
        {u"(.*?)$", kMultiline, true},  // $ is decided by the next unit too
        {u"\\b(\\w+)\\b", 0, true},
        {u"(\\w+)\\b.", 0, true},  // after \w the unit before is a word unit
        {u"(st)(r|x)", kIgnoreCase, true},
        {u"[0-9]*^(a)", kMultiline, true},  // after [0-9] ^ never holds
        // A first unit shared by two alternatives, a lazy loop whose exit starts with a unit it
        // accepts, a greedy loop followed by what it could take.
        {u"(a|ab)(c|bcd)", 0, false},
        {u"(.*?) \\{", 0, false},
        {u"([^;]*)[a-z]*$", kMultiline, false},
        // ^ and \b after an instruction that accepts both kinds of unit before them.
        {u"[\\s\\S]^(a)", kMultiline, false},
        {u"(.)\\b(\\w)", 0, false},
        // Not a DFA program at all.
        {u"(a)\\1", 0, false},
        {u"(?=a)(a)", 0, false},
        {u"^(a)", 0, false},
    };
    for (const Qualifies& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, c.flags);
        EXPECT_EQ(OnePassPlan::For(re.program()) != nullptr, c.one_pass) << Printable(c.pattern);
    }
}

// Line-start attempts of a one-pass program read at most a few thousand units: a longer line
// goes to the DFA from there on, with the same matches.
TEST(OnePass, LineStartAttemptsHandOverToTheDfaOnAVeryLongLine) {
    const Pattern re = Pattern::Compile(u"^([a-z]+);([^;\\r\\n]*)$", kMultiline);
    ASSERT_NE(re.program().one_pass, nullptr);
    auto dfa_ran = [&](std::u16string_view subject) {
        Searcher searcher(re.program(), subject);
        std::vector<std::int32_t> slots(re.program().SlotCount());
        for (std::size_t from = 0; from <= subject.size() && searcher.Search(from, slots);)
            from = std::size_t(slots[1]) + 1;
        return searcher.dfa_ran();
    };
    const std::u16string short_lines = u"ab;cd\nbad\r\nef;\ngh;i";
    EXPECT_EQ(Describe(re, short_lines, true), "@0:ab;cd,ab,cd ; @11:ef;,ef, ; @15:gh;i,gh,i");
    EXPECT_FALSE(dfa_ran(short_lines));

    const std::u16string long_line = u"ab;cd\nxy;" + std::u16string(5000, u'w') + u"\ngh;i";
    EXPECT_EQ(Describe(re, long_line, true), Describe(re, long_line, true, MatcherChoice::kDfa));
    EXPECT_EQ(Describe(re, long_line, true).substr(0, 24), "@0:ab;cd,ab,cd ; @6:xy;w");
    EXPECT_TRUE(dfa_ran(long_line));
}

// Forced, the matcher runs from every candidate start and may read the same units again: its
// work counts against the bound like any matcher's.
TEST(OnePass, ForcedAttemptsStopAtTheWorkBound) {
    const Pattern re = Pattern::Compile(u"(a+)b", 0);
    ASSERT_NE(OnePassPlan::For(re.program()), nullptr);
    const std::u16string subject(3000, u'a');
    SearchLimits limits;
    limits.max_work = 1'000'000;  // the attempts read about 4.5 million units
    Searcher searcher(re.program(), subject, MatcherChoice::kOnePass, limits);
    std::vector<std::int32_t> slots(re.program().SlotCount());
    try {
        searcher.Search(0, slots);
        ADD_FAILURE() << "the search ran past its work bound";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kErrTooComplex);
    }
    EXPECT_LT(searcher.steps(), limits.max_work + 2 * subject.size());
    EXPECT_EQ(Describe(re, subject + u"b", false, MatcherChoice::kOnePass),
              "@0:" + Printable(subject + u"b") + "," + Printable(subject));
}

}  // namespace
}  // namespace vantello::engine::testing
