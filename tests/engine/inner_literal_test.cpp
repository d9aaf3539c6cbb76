// The inner literal: which programs get one (one or two runs of unit classes, then a literal,
// before anything else), and the candidate starts it gives when asked in order, out of order,
// around runs cut by other units and where a later occurrence's runs hold an earlier one. The
// semantics table runs the automatic search, which uses it, against the forced matchers, which
// do not.
#include "engine/prefilter/inner_literal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// "literal/min_run" for one run, "literal/2 runs", or "none".
std::string FilterOf(std::u16string_view pattern, unsigned flags = 0) {
    const Pattern re = Pattern::Compile(pattern, flags);
    const InnerLiteral* filter = re.program().inner_literal.get();
    if (!filter) return "none";
    return Printable(filter->literal()) + "/" +
           (filter->runs().size() == 2 ? "2 runs" : std::to_string(filter->min_run()));
}

TEST(InnerLiteral, RunsOfUnitClassesBeforeALiteral) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char* expected;
    } cases[] = {
        {u"([\\w.+-]+)@([\\w.-]+)\\.([\\w.-]+)", 0, "@/1"},
        {u"[^@]*@x", 0, "@x/0"},
        {u"(\\w+?)@x", 0, "@x/1"},
        {u"\\d+:", kIgnoreCase, ":/1"},
        {u"a+bc\\d", 0, "bc/1"},
        {u"abc", 0, "bc/1"},  // a run of one (the literal prefix's scan serves it better)
        {u"\\w+\\s+Holmes\\s+\\w+", 0, "Holmes/2 runs"},
        {u"(\\d+)[-.]+x", 0, "x/2 runs"},
        {u"(\\d+)-+x", 0, "-/1"},  // a run of digits, then a hyphen
        // The (last) run takes the literal's first unit, or the literal is case-insensitive,
        // or not a single unit.
        {u"\\w+a", 0, "none"},
        {u"\\w+\\s+ b", 0, "none"},
        {u"[a-z]+Q", kIgnoreCase, "none"},
        {u"\\w+[@#]", 0, "none"},
        // Two runs whose classes share units.
        {u"\\w+\\d+x", 0, "none"},
        // Something else before the literal: a third class, an assertion, a fixed count, an
        // alternative, a lookahead, a backreference, a match that may end before it.
        {u"\\w+\\s+\\d+Holmes", 0, "none"},
        {u"\\b\\w+@", 0, "none"},
        {u"^\\w+@", 0, "none"},
        {u"\\w{2,}@", 0, "none"},
        {u"\\w+@|x", 0, "none"},
        {u"(?=\\w)\\w+@", 0, "none"},
        {u"(\\w)\\1*@", 0, "none"},
        {u"\\w+@?", 0, "none"},
        {u"(?:a+b+)+c", 0, "b/1"},  // a run of a, then b
        {u"\\w+\\s*Holmes", 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterOf(c.pattern, c.flags), c.expected) << Printable(c.pattern);
}

// Every candidate from `from` on, each asked for at the one after the last.
std::vector<std::size_t> Candidates(const Pattern& re, std::u16string_view text,
                                    std::size_t from = 0) {
    const InnerLiteral::Scan scan(*re.program().inner_literal, text);
    std::vector<std::size_t> out;
    for (std::size_t at = scan.NextCandidate(from); at != kNotFound;
         at = scan.NextCandidate(at + 1))
        out.push_back(at);
    return out;
}

TEST(InnerLiteral, OneRunCandidatesLieInTheRunBeforeEachOccurrence) {
    const Pattern plus = Pattern::Compile(u"\\w+@", 0);
    const Pattern star = Pattern::Compile(u"\\w*@", 0);
    //                                0123456789012345678
    const std::u16string_view text = u"ab cd@ @@ x.y@ zz@";
    // cd before the first @; none before the second and third; y (not x, cut off by the .)
    // before the fourth; zz before the last.
    EXPECT_EQ(Candidates(plus, text), (std::vector<std::size_t>{3, 4, 12, 15, 16}));
    // With the run optional, every @ is a candidate too.
    EXPECT_EQ(Candidates(star, text),
              (std::vector<std::size_t>{3, 4, 5, 7, 8, 12, 13, 15, 16, 17}));
    // Asked again from an earlier position, from inside a run, at an occurrence: the same
    // answers.
    const InnerLiteral::Scan scan(*plus.program().inner_literal, text);
    EXPECT_EQ(scan.NextCandidate(4), 4u);
    EXPECT_EQ(scan.NextCandidate(0), 3u);
    EXPECT_EQ(scan.NextCandidate(5), 12u);
    EXPECT_EQ(scan.NextCandidate(13), 15u);
    EXPECT_EQ(scan.NextCandidate(16), 16u);
    EXPECT_EQ(scan.NextCandidate(18), kNotFound);
    EXPECT_EQ(Candidates(plus, u"abc def"), std::vector<std::size_t>{});
}

TEST(InnerLiteral, TwoRunCandidatesLieInTheFirstRun) {
    const Pattern re = Pattern::Compile(u"\\w+\\s+Holmes", 0);
    // Mr before the first Holmes; x before the second, not the comma-cut Holmes before it;
    // each occurrence with no runs before it stays a candidate itself, since \w takes H and a
    // later occurrence's first run may start there.
    //                         0123456789012345678901234567
    EXPECT_EQ(Candidates(re, u"Mr  Holmes, x Holmes. Holmes"),
              (std::vector<std::size_t>{0, 1, 4, 12, 14, 22}));
    // A later occurrence's runs that hold an earlier one: SirHolmes at 7 is a candidate.
    //                         012345678901234567890123
    EXPECT_EQ(Candidates(re, u"Holmes,SirHolmes  Holmes"),
              (std::vector<std::size_t>{0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}));
    // From inside the second run: only the occurrence.
    EXPECT_EQ(Candidates(re, u"x  Holmes", 1), std::vector<std::size_t>{3});
    // Asked again out of order.
    const InnerLiteral::Scan scan(*re.program().inner_literal, u"Holmes,SirHolmes  Holmes");
    EXPECT_EQ(scan.NextCandidate(12), 12u);
    EXPECT_EQ(scan.NextCandidate(1), 7u);
    EXPECT_EQ(scan.NextCandidate(16), 18u);
}

}  // namespace
}  // namespace vantello::engine::testing
