// The required literal: which programs get one (the literal or set every match holds, with the
// offsets it stands at and the units before it), the candidate starts it gives, and its
// contract on a table of patterns and texts: no candidate is ever past a match start. The
// semantics table runs the automatic search, which uses it, against the forced matchers, which
// do not.
#include "engine/prefilter/required_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "engine/search.h"
#include "engine/strategy.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// "lit|lit @min..max" (literals sorted, max "inf" when unbounded), or "none".
std::string FilterOf(std::u16string_view pattern, unsigned flags = 0) {
    const Pattern re = Pattern::Compile(pattern, flags);
    const RequiredLiteral* filter = re.program().required_literal.get();
    if (!filter) return "none";
    std::vector<std::string> literals;
    for (const std::u16string& l : filter->literals()) literals.push_back(Printable(l));
    std::sort(literals.begin(), literals.end());
    std::string out;
    for (const std::string& l : literals) out += (out.empty() ? "" : "|") + l;
    out += " @" + std::to_string(filter->min_offset()) + "..";
    out += filter->max_offset() == RequiredLiteral::kUnbounded
               ? "inf"
               : std::to_string(filter->max_offset());
    return out;
}

TEST(RequiredLiteral, TheLiteralEveryMatchHoldsAfterItsStart) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char* expected;
    } cases[] = {
        // A class or a short repeat before a literal.
        {u"[a-z]shing", 0, "shing @1..1"},
        {u"\\s[a-zA-Z]{0,12}ing\\s", 0, "ing @1..13"},
        {u"[a-q][^u-z]{13}x", 0, "x @14..14"},
        {u"a+bc", 0, "bc @1..inf"},
        {u"[A-Z].*bcdefghijklmnopqrs", 0, "bcdefghijklmnopq @1..inf"},  // 16 units at most
        // No one literal in every match: the set of alternatives' literals.
        {u".{2,4}(Tom|Sawyer|Huckleberry|Finn)", 0, "Finn|Huckleberry|Sawyer|Tom @2..4"},
        {u"([A-Za-z]awyer|[A-Za-z]inn)\\s", 0, "awyer|inn @1..1"},
        {u"[cgt]gggtaaa|tttaccc[acg]", 0, "gggtaaa|tttaccc @0..1"},
        // Line-anchored: the units between the line start and the literal.
        {u"^(\\s*)#!(.*)", kMultiline, "#! @0..inf"},
        {u"^[ \\t\\f]*#.*?coding[:=][ \\t]*utf-?8", kMultiline, "# @0..inf"},
        // Of several required literals, the one whose candidates cost least: the rare _ near
        // the start rather than the long literal after runs that take nearly every unit.
        {u"^\\s*fn\\s+(is_([^\\(]+))\\(([^)]+)\\) -> bool \\{$", kMultiline, "is_ @3..inf"},
        // What every match starts with is the prefilter's: none here.
        {u"abc", 0, "none"},
        {u"agggtaaa|tttaccct", 0, "none"},
        // No literal in every match, or one-unit literals in a set, or case folded.
        {u"a|b", 0, "none"},
        {u"\\w+x*", 0, "none"},
        {u"\\w+@|\\w+#", 0, "none"},
        {u"[a-z]Holmes", kIgnoreCase, "none"},
        // Backreferences, lookaheads and anchors at the text's start are left alone.
        {u"(a)\\1x", 0, "none"},
        {u"(?=\\w)\\w+x", 0, "none"},
        {u"^\\w+x", 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterOf(c.pattern, c.flags), c.expected) << Printable(c.pattern);
}

// Every candidate from 0 on, each asked for at the one after the last.
std::vector<std::size_t> Candidates(const Pattern& re, std::u16string_view text) {
    const Prefilter starts(re.program().facts, re.program().plan->prefilter, text);
    const RequiredLiteral::Scan scan(*re.program().required_literal, re.program().facts, starts,
                                     text);
    std::vector<std::size_t> out;
    for (std::size_t at = scan.NextCandidate(0); at != kNotFound; at = scan.NextCandidate(at + 1))
        out.push_back(at);
    return out;
}

TEST(RequiredLiteral, CandidatesArePossibleStartsInTheWindowBeforeEachOccurrence) {
    // Only the capital before the first two xy; the third's window holds no capital, the last
    // one's run of non-line-break units starts at it.
    //                                                       01234567890123 4567
    EXPECT_EQ(Candidates(Pattern::Compile(u"[A-Z].*xy", 0), u"ab xy Cd xy xy\nxy"),
              std::vector<std::size_t>{6});
    // Line starts within the run of spaces and line breaks before each #!.
    //                                                              0 1234567 8901 2345
    EXPECT_EQ(Candidates(Pattern::Compile(u"^\\s*#!", kMultiline), u"a\n  #!\n#!x\n \n #!"),
              (std::vector<std::size_t>{2, 7, 11, 13}));
    // A bounded window: the two units before each shing, of which the first unit's class
    // keeps one.
    EXPECT_EQ(Candidates(Pattern::Compile(u"[a-z]shing", 0), u"washing Xshing shing"),
              std::vector<std::size_t>{1});
}

// The contract, searched from every position of each text: the match found from there starts at
// a candidate, and no candidate lies between the position and that start.
TEST(RequiredLiteral, NoCandidateIsPastAMatchStart) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char16_t* text;
    } cases[] = {
        {u"[a-z]shing", 0, u"washing, Xshing; rushing shing ashingshing"},
        {u"\\s[a-zA-Z]{0,12}ing\\s", 0, u" sing  bring thing\nring ing  aaaaaaaaaaaaaaaing ing "},
        {u".{2,4}(Tom|Finn|Sawyer)", 0, u"Tom xTom xxFinn\nxSawyer xxxxxTom TomTomTom"},
        {u"[A-Z].*ab", 0, u"ab Xab ab\nYababab\nab Z ab"},
        {u"(\\w+)\\s*=\\s*x", 0, u"a = x b=x ==x"},
        {u"^\\s*#!(.*)", kMultiline, u"#!\n  #!a\n\n\n #! #!\nx#!\r\n#!"},
        {u"^[ \\t]*#.*?coding[:=]", kMultiline,
         u"# coding: x\n  #a coding=\nx # coding:\n#coding="},
        {u"([A-Za-z]awyer|[A-Za-z]inn)\\s", 0, u"Sawyer Finn\ninn awyer  Tinn\tXawyer"},
        {u"[cgt]gggtaaa|tttaccc[acg]", 0, u"agggtaaacgggtaaatttacccatttacccttgggtaaa"},
        {u"a+b", 0, u"aab ab b aaa aab"},
    };
    for (const auto& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, c.flags);
        ASSERT_NE(re.program().required_literal, nullptr) << Printable(c.pattern);
        const std::u16string_view text(c.text);
        const Prefilter starts(re.program().facts, re.program().plan->prefilter, text);
        const RequiredLiteral::Scan scan(*re.program().required_literal, re.program().facts, starts,
                                         text);
        // The backtracker alone, which reads no candidates of this scan.
        Searcher reference(re.program(), text, MatcherChoice::kBacktracker);
        std::vector<std::int32_t> slots(re.program().SlotCount());
        std::size_t matches = 0;
        for (std::size_t from = 0; from <= text.size(); ++from) {
            if (!reference.Search(from, slots)) continue;
            ++matches;
            const std::size_t start = std::size_t(slots[0]);
            const std::size_t candidate = scan.NextCandidate(from);
            EXPECT_GE(candidate, from) << Printable(c.pattern) << " from " << from;
            EXPECT_LE(candidate, start) << Printable(c.pattern) << " from " << from;
            EXPECT_EQ(scan.NextCandidate(start), start) << Printable(c.pattern) << " at " << start;
        }
        EXPECT_GT(matches, 0u) << Printable(c.pattern);
    }
}

// The automatic plan takes the required literal where the prefilter would stop far more often.
TEST(RequiredLiteral, ThePlanUsesItWhereThePrefilterIsWeak) {
    EXPECT_TRUE(PlanSearch(Pattern::Compile(u"[a-z]shing", 0).program()).required_literal);
    EXPECT_TRUE(
        PlanSearch(Pattern::Compile(u"^(\\s*)#!(.*)", kMultiline).program()).required_literal);
    // Forced matchers run without it (the semantics table compares them with the automatic
    // search).
    EXPECT_FALSE(PlanSearch(Pattern::Compile(u"[a-z]shing", 0).program(), MatcherChoice::kDfa)
                     .required_literal);
}

}  // namespace
}  // namespace vantello::engine::testing
