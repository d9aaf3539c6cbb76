// The inner literal: which programs get one (a run of one unit class, then a unit outside it,
// before anything else), and the candidate starts it gives when asked in order, out of order and
// around runs cut by other units. The semantics table runs the automatic search, which uses it,
// against the forced matchers, which do not.
#include "engine/inner_literal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// "unit/min_run" or "none".
std::string FilterOf(std::u16string_view pattern, unsigned flags = 0) {
    const Pattern re = Pattern::Compile(pattern, flags);
    const InnerLiteral* filter = re.program().inner_literal.get();
    if (!filter) return "none";
    return Printable(std::u16string(1, filter->unit())) + "/" + std::to_string(filter->min_run());
}

TEST(InnerLiteral, RunsOfOneClassBeforeAUnitOutsideIt) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char* expected;
    } cases[] = {
        {u"([\\w.+-]+)@([\\w.-]+)\\.([\\w.-]+)", 0, "@/1"},
        {u"[^@]*@x", 0, "@/0"},
        {u"(\\w+?)@x", 0, "@/1"},
        {u"\\d+:", kIgnoreCase, ":/1"},
        {u"a+b", 0, "b/1"},
        {u"a@", 0, "@/1"},
        {u"abc", 0, "b/1"},  // a run of one (the literal prefix's scan serves it better)
        // The unit is one the run takes, or case-insensitive, or not a single unit.
        {u"\\w+a", 0, "none"},
        {u"[a-z]+Q", kIgnoreCase, "none"},
        {u"\\w+[@#]", 0, "none"},
        // Something else before the unit: a second class, an assertion, a fixed count, an
        // alternative, a lookahead, a backreference, a match that may end before the unit.
        {u"\\w+\\s+Holmes", 0, "none"},
        {u"\\b\\w+@", 0, "none"},
        {u"^\\w+@", 0, "none"},
        {u"\\w{2,}@", 0, "none"},
        {u"\\w+@|x", 0, "none"},
        {u"(?=\\w)\\w+@", 0, "none"},
        {u"(\\w)\\1*@", 0, "none"},
        {u"\\w+@?", 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterOf(c.pattern, c.flags), c.expected) << Printable(c.pattern);
}

// Every candidate from `from` on, each asked for at the one after the last.
std::vector<std::size_t> Candidates(const InnerLiteral::Scan& scan, std::size_t from) {
    std::vector<std::size_t> out;
    for (std::size_t at = scan.NextCandidate(from); at != kNotFound;
         at = scan.NextCandidate(at + 1))
        out.push_back(at);
    return out;
}

TEST(InnerLiteral, CandidatesLieInTheRunBeforeEachOccurrence) {
    const Pattern plus = Pattern::Compile(u"\\w+@", 0);
    const Pattern star = Pattern::Compile(u"\\w*@", 0);
    //                                0123456789012345678
    const std::u16string_view text = u"ab cd@ @@ x.y@ zz@";
    const InnerLiteral::Scan plus_scan(plus.program(), *plus.program().inner_literal, text);
    const InnerLiteral::Scan star_scan(star.program(), *star.program().inner_literal, text);
    // cd before the first @; none before the second and third; y (not x, cut off by the .)
    // before the fourth; zz before the last.
    EXPECT_EQ(Candidates(plus_scan, 0), (std::vector<std::size_t>{3, 4, 12, 15, 16}));
    // With the run optional, every @ is a candidate too.
    EXPECT_EQ(Candidates(star_scan, 0),
              (std::vector<std::size_t>{3, 4, 5, 7, 8, 12, 13, 15, 16, 17}));
    // Asked again from an earlier position, and from inside a run: the same answers.
    EXPECT_EQ(plus_scan.NextCandidate(4), 4u);
    EXPECT_EQ(plus_scan.NextCandidate(0), 3u);
    EXPECT_EQ(plus_scan.NextCandidate(5), 12u);
    EXPECT_EQ(plus_scan.NextCandidate(13), 15u);  // at an @: the run before it is passed
    EXPECT_EQ(plus_scan.NextCandidate(16), 16u);
    EXPECT_EQ(plus_scan.NextCandidate(18), kNotFound);
    // Text without the unit, or ending in a run: nothing.
    const InnerLiteral::Scan none(plus.program(), *plus.program().inner_literal, u"abc def");
    EXPECT_EQ(none.NextCandidate(0), kNotFound);
}

}  // namespace
}  // namespace vantello::engine::testing
