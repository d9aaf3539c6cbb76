// Large counted repeats: nested repeats of one unit fold into one, and a repeat bounded beyond
// the subject's length compiles as an open loop (Pattern::ProgramFor). Both must leave every
// match as it was; the point is that such patterns are decided instead of refused as too large.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/matchers/pike_vm.h"
#include "engine/program/compiler.h"
#include "engine/program/program.h"
#include "engine/syntax/parser.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// The slots of every match of a global search of `program`, one matcher forced or not.
std::vector<std::int32_t> AllMatches(const Program& program, std::u16string_view subject,
                                     MatcherChoice choice) {
    Searcher searcher(program, subject, choice);
    std::vector<std::int32_t> slots(program.SlotCount()), all;
    std::size_t from = 0;
    while (from <= subject.size() && searcher.Search(from, slots)) {
        all.insert(all.end(), slots.begin(), slots.end());
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return all;
}

TEST(CountedRepeats, ProgramsForShortSubjectsFindWhatTheFullProgramFinds) {
    // Bounds beyond the subjects (at most 79 units), bodies of one unit, classes, alternations and
    // groups, greedy and lazy, with captures around and inside.
    const char16_t* const patterns[] = {
        u"[a-c]{1,5000}c",
        u"(?:ab|b){0,3000}a",
        u"(x)?(?:a{1,100}){1,100}(b)",
        u"(?:a{1,100}){2,100}?b",
        u"((?:a|bc){2,2500})c?",
        u"a{3,5000}?(a|b)",
        u"(?:x(a){1,80}){1,80}",
        // A small bound next to a large one: only the bounds the subject cannot reach open up.
        u"(?:[a-c]{1,6000})?x([a-c]{1,20})",
    };
    std::mt19937 rng(7);
    for (const char16_t* p : patterns) {
        const Pattern re = Pattern::Compile(p, 0);
        // The repeats copied out in full, as a search of a long subject runs them.
        const std::size_t copied = CompileTree(Parse(p), 0)->code.size();
        for (int round = 0; round < 40; ++round) {
            std::u16string subject(rng() % 80, u'a');
            for (char16_t& unit : subject) unit = u"aaabcx"[rng() % 6];
            const std::shared_ptr<const Program> capped = re.ProgramFor(subject.size());
            ASSERT_LT(capped->code.size(), copied) << Printable(p);
            for (MatcherChoice choice : {MatcherChoice::kAuto, MatcherChoice::kBacktracker}) {
                EXPECT_EQ(AllMatches(*capped, subject, choice),
                          AllMatches(re.program(), subject, choice))
                    << Printable(p) << " on " << Printable(subject);
            }
        }
    }
}

TEST(CountedRepeats, NestedRepeatsOfOneUnitAreDecidedInLinearWork) {
    // Two million instructions in full; one open loop for any subject up to a million units.
    const Pattern re = Pattern::Compile(u"(?:a{1,1000}){1,1000}b", 0);
    for (const std::size_t n : {1'000u, 10'000u, 100'000u}) {
        const std::u16string as(n, u'a');
        EXPECT_LE(re.ProgramFor(n)->code.size(), 8u);
        SearchStats stats;
        EXPECT_EQ(re.FindAll(as, true, &stats).size(), 0u) << n;
        EXPECT_LE(stats.steps, 8 * (n + 1)) << n;
        const MatchList found = re.FindAll(as + u"b", true);
        ASSERT_EQ(found.size(), 1u) << n;
        EXPECT_EQ(found.end(0) - found.start(0), std::int32_t(n + 1)) << n;
    }
    // A subject longer than the bound: the full program, refused rather than run for minutes.
    EXPECT_EQ(&*re.ProgramFor(1'000'001), &re.program());
}

// Copies beyond what Compile spends on a pattern of its length (EagerExpansionBudget) but within
// the largest program: the compile keeps a counter, and the first search of a subject long
// enough to hold a match gets the copies (and with them the linear matchers), with the same
// matches; a shorter subject needs neither.
TEST(CountedRepeats, CopiesLeftByTheCompileAreMadeForTheSearchesThatCanMatch) {
    struct Case {
        const char16_t* pattern;
        std::u16string subject;
    };
    std::u16string mixed(7000, u'x');
    std::mt19937 rng(5);
    for (char16_t& unit : mixed) unit = u"xxxyz"[rng() % 5];
    const Case cases[] = {
        {u"a{100000}", std::u16string(150'001, u'a')},
        {u"(x|y){3000}z", mixed},
    };
    for (const Case& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        ASSERT_TRUE(re.program().has_counters()) << Printable(c.pattern);
        EXPECT_LE(re.program().code.size(), 32u) << Printable(c.pattern);
        EXPECT_EQ(&*re.ProgramFor(re.program().min_match_length - 1), &re.program());
        const std::shared_ptr<const Program> copies = re.ProgramFor(c.subject.size());
        ASSERT_FALSE(copies->has_counters()) << Printable(c.pattern);
        EXPECT_EQ(AllMatches(*copies, c.subject, MatcherChoice::kAuto),
                  AllMatches(re.program(), c.subject, MatcherChoice::kBacktracker))
            << Printable(c.pattern);
    }
}

// Every repeat of two or more copies as a counter (an expansion budget of 0) against the same
// pattern copied out, on small counts: the backtracker must find the same matches and captures,
// greedy and lazy, below and past the min, with bodies that can match empty, captures and
// backreferences inside, lookaheads around and nested counters.
TEST(CountedRepeats, CountersMatchWhatTheirCopiesMatch) {
    const char16_t* const patterns[] = {
        u"(?:a|ab){2,4}c",       u"(a|b){1,3}?b",          u"(?:(a)|b){2,3}",
        u"(a*){2,4}b",           u"(?:a?){0,3}b",          u"(?:a*?){1,3}(b)",
        u"((a)|b(c)?){0,3}d",    u"(?:(?:ab){1,2}c){1,3}", u"(a)(?:b\\1){1,3}",
        u"(?=(a{1,3}))\\1b",     u"x(?:(?!ab)[ab]){2,5}x", u"(?:a{1,3}b?){2,4}?$",
        u"(?:\\b\\w{1,3}){2,3}", u"(?:a|){2,5}b",          u"(?:(a)|\\1b){2,4}",
        u"(?:a{2}){3,}",         u"(?:ab?){3,}?c",         u"^(?:(a)|b|){1,4}$",
        u"(?:(a?)b?){2,3}?\\1",
    };
    std::mt19937 rng(11);
    for (const char16_t* p : patterns) {
        const ParsedPattern parsed = Parse(p);
        const auto copies = CompileTree(parsed, 0);
        const auto counted = CompileTree(parsed, 0, CompileOptions{.expansion_budget = 0});
        ASSERT_FALSE(copies->has_counters()) << Printable(p);
        ASSERT_TRUE(counted->has_counters()) << Printable(p);
        for (int round = 0; round < 60; ++round) {
            std::u16string subject(rng() % 14, u'a');
            for (char16_t& unit : subject) unit = u"aaabbcdx "[rng() % 9];
            EXPECT_EQ(AllMatches(*counted, subject, MatcherChoice::kBacktracker),
                      AllMatches(*copies, subject, MatcherChoice::kBacktracker))
                << Printable(p) << " on " << Printable(subject);
            EXPECT_EQ(AllMatches(*counted, subject, MatcherChoice::kAuto),
                      AllMatches(*copies, subject, MatcherChoice::kAuto))
                << Printable(p) << " on " << Printable(subject);
        }
    }
}

// Compile work follows the pattern's length, not its counts: the program of a huge count is a
// handful of instructions, and its searches are answered in work that grows with the subject
// (steps, counted as the matchers count them).
TEST(CountedRepeats, HugeCountsAreAnsweredInWorkLinearInTheSubject) {
    struct Case {
        const char16_t* pattern;
        std::u16string suffix;  // after the subject's run of `a`
        bool whole;             // the match is the whole subject; otherwise none
        bool counter;           // its copies pass the largest program: it runs as a counter
    };
    const Case cases[] = {
        {u"a{0,4000000}", u"", true, true},
        {u"a{4000000}", u"", false, true},
        {u"(?:a{1,2000}){1,2000}b", u"", false, true},
        {u"(?:a{0,65535}){0,65535}", u"", true, false},
        {u"a{2000000}", u"b", false, false},
        {u"(?:a|b){3,3000000}c", u"", false, true},
    };
    for (const Case& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        if (c.counter) {
            EXPECT_LE(re.program().code.size(), 32u) << Printable(c.pattern);
        }
        for (const std::size_t n : {1'000u, 10'000u, 100'000u}) {
            const std::u16string subject = std::u16string(n, u'a') + c.suffix;
            SearchStats stats;
            const MatchList found = re.FindAll(subject, false, &stats);
            if (c.whole) {
                ASSERT_EQ(found.size(), 1u) << Printable(c.pattern) << " " << n;
                EXPECT_EQ(found.end(0) - found.start(0), std::int32_t(subject.size()));
            } else {
                EXPECT_EQ(found.size(), 0u) << Printable(c.pattern) << " " << n;
            }
            EXPECT_LE(stats.steps, 16 * (n + 1)) << Printable(c.pattern) << " " << n;
        }
    }
}

}  // namespace
}  // namespace vantello::engine::testing
