// No catastrophic backtracking: for patterns without backreferences the work (SearchStats.steps)
// stays within k x program size x subject length, for both matchers; with backreferences the
// keyed memo keeps it polynomial and the work bound stops what is still too much with
// Error(kErrTooComplex) (work_bound_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/program/program.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

constexpr std::uint64_t kStepsPerStateBound = 4;
// With backreferences the automatic choice starts its keyed memo after about 16 steps per unit
// plus this many (search.cpp, KeyedMemoAfter).
constexpr std::uint64_t kStepsBeforeKeyedMemo = 65'536;

struct LinearCase {
    const char16_t* pattern;
    std::u16string subject;
    const char* expected;  // Describe() of the first match
};

std::u16string Repeat(const std::u16string& unit, int count) {
    std::u16string s;
    for (int i = 0; i < count; ++i) s += unit;
    return s;
}

std::vector<LinearCase> Cases() {
    return {
        {u"(a+)*[b-z]", Repeat(u"a", 10000), "none"},
        {u".*.*=.*", u"x=" + Repeat(u"x", 10000), nullptr},
        {u"(x+x+)+y", Repeat(u"x", 5000), "none"},
        {u"(a|aa)*c", Repeat(u"a", 10000), "none"},
        {u"^(\\w+\\s?)*$", Repeat(u"word ", 2000) + u"!", "none"},
        {u"(a*)*b", Repeat(u"a", 10000), "none"},
        {u"(?:a?){0,30}a{30}b", Repeat(u"a", 3000), "none"},
        {u"(\\w*\\s*)*;", Repeat(u"ab cd ", 1500), "none"},
        {u"(?=(a+)+b)", Repeat(u"a", 10000), "none"},
        {u"(?:(a+)+b|a)+$", Repeat(u"a", 5000) + u"c", "none"},
        // Greedy one-unit loops taken in one go still stop at states known to fail.
        {u"[a-z]+1", Repeat(u"a", 10000), "none"},
        {u"(?:[a-z]+ )+1", Repeat(u"ab ", 4000), "none"},
        // Lookaheads: a body is decided once per position, not run afresh from every start.
        {u"((?!x)a)*c", Repeat(u"a", 10000), "none"},
        {u"(?=a*)*b", Repeat(u"a", 10000), "none"},
        {u"(?:(?=a*b)a)+", Repeat(u"a", 10000), "none"},
        {u"(?!a*b)a", Repeat(u"a", 10000), "@0:a"},
        {u"(?=(?!a*c)a*)+\\w+x", Repeat(u"a", 10000), "none"},
        {u"\\b\\w+(?=\\s+Holmes)", Repeat(u"ab ", 3000) + u"x Holmes", nullptr},
        {u"(?=.*$)\\w+(?=\\s)", Repeat(u"a", 10000), "none"},
    };
}

// Positive lookaheads with capturing groups run their bodies for the captures; a body state
// reached again replays what its first successful run wrote instead of running on.
std::vector<LinearCase> CapturingLookaheadCases() {
    return {
        {u"(?=(a*))b", Repeat(u"a", 10000), "none"},
        {u"(?=(a+))*b", Repeat(u"a", 10000), "none"},
        {u"(?=(a*)(a?))\\w(?=(a|b)*)x", Repeat(u"a", 10000), "none"},
        {u"(?=((a)+))+c", Repeat(u"a", 10000), "none"},
        {u"(?=(a+)+b)|(?=(\\w(a)*))z", Repeat(u"a", 10000), "none"},
    };
}

TEST(Linearity, StepsStayWithinProgramSizeTimesSubjectLength) {
    for (const LinearCase& c : Cases()) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        const std::uint64_t bound =
            kStepsPerStateBound * re.program().code.size() * (c.subject.size() + 1);
        for (MatcherChoice choice :
             {MatcherChoice::kBacktracker, MatcherChoice::kPikeVm, MatcherChoice::kDfa}) {
            Searcher searcher(re.program(), c.subject, choice);
            std::vector<std::int32_t> slots(2 * std::size_t(re.groupCount() + 1));
            const bool found = searcher.Search(0, slots);
            EXPECT_LE(searcher.steps(), bound)
                << Printable(c.pattern) << (choice == MatcherChoice::kPikeVm ? " (pike vm)" : "");
            if (c.expected) {
                EXPECT_EQ(Describe(re, c.subject, false, choice), c.expected)
                    << Printable(c.pattern);
            } else {
                EXPECT_TRUE(found);
            }
        }
    }
}

// Captures found from line starts (the automatic search of ^ with Multiline and groups) and on
// the DFA's spans: a run gives up its first, unmemoised pass after a few steps per unit and runs
// again with the visited set, so lines where every path fails late stay linear too.
TEST(Linearity, CaptureRunsFallBackToTheVisitedSet) {
    const struct {
        const char16_t* pattern;
        std::u16string subject;
        const char* expected;  // the matches, Describe() with global iteration
    } cases[] = {
        {u"^((a|a)*)$", Repeat(Repeat(u"a", 18) + u"b\n", 100) + u"aa", "@2000:aa,aa,a"},
        {u"^(\\w+\\s?)*$", Repeat(Repeat(u"ab ", 30) + u"!\n", 100) + u"x", "@9200:x,x"},
        {u"((a|a)*)c", Repeat(u"a", 40) + u"c", nullptr},
    };
    for (const auto& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, kMultiline);
        const std::uint64_t bound =
            kStepsPerStateBound * re.program().code.size() * (c.subject.size() + 1);
        SearchStats stats;
        const MatchList matches = re.FindAll(c.subject, true, &stats);
        EXPECT_LE(stats.steps, bound) << Printable(c.pattern);
        if (c.expected) {
            EXPECT_EQ(Describe(re, c.subject, true), c.expected) << Printable(c.pattern);
        } else {
            EXPECT_EQ(matches.size(), 1u) << Printable(c.pattern);
        }
    }
}

TEST(Linearity, CapturingLookaheadBodiesRunOncePerState) {
    for (const LinearCase& c : CapturingLookaheadCases()) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        const std::uint64_t bound =
            kStepsPerStateBound * re.program().code.size() * (c.subject.size() + 1);
        for (MatcherChoice choice : {MatcherChoice::kBacktracker, MatcherChoice::kDfa}) {
            Searcher searcher(re.program(), c.subject, choice);
            std::vector<std::int32_t> slots(2 * std::size_t(re.groupCount() + 1));
            searcher.Search(0, slots);
            EXPECT_LE(searcher.steps(), bound) << Printable(c.pattern);
            EXPECT_EQ(Describe(re, c.subject, false, choice), c.expected) << Printable(c.pattern);
        }
    }
    // Every match of a global search runs the body from a new start: the captures still come out
    // right and the work stays linear.
    const Pattern re = Pattern::Compile(u"(?=(a*))a", 0);
    const std::u16string subject = Repeat(u"a", 10000);
    SearchStats stats;
    const MatchList all = re.FindAll(subject, true, &stats);
    ASSERT_EQ(all.size(), subject.size());
    EXPECT_LE(stats.steps, kStepsPerStateBound * re.program().code.size() * (subject.size() + 1));
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(5000), subject.size() - 1}) {
        EXPECT_EQ(all.start(i), std::int32_t(i));
        EXPECT_EQ(all.slots(i)[2], std::int32_t(i));
        EXPECT_EQ(all.slots(i)[3], std::int32_t(subject.size()));
    }
}

TEST(Linearity, PublicStatsCountTheWork) {
    const Pattern re = Pattern::Compile(u"(x+x+)+y", 0);
    const std::u16string subject = Repeat(u"x", 5000);
    SearchStats stats;
    std::vector<std::int32_t> slots(4);
    EXPECT_FALSE(re.Search(subject, 0, slots, &stats));
    EXPECT_GT(stats.steps, 5000u);
    EXPECT_LE(stats.steps, kStepsPerStateBound * re.program().code.size() * (subject.size() + 1));
    SearchStats all;
    EXPECT_EQ(re.FindAll(subject + u"y", true, &all).size(), 1u);
    EXPECT_GT(all.steps, 0u);
}

TEST(Linearity, MatchesAreStillFoundAfterLongFailures) {
    // The visited set carries over between start positions and between FindAll searches.
    const Pattern re = Pattern::Compile(u"(a|aa)*c", 0);
    const std::u16string subject = Repeat(u"a", 3000) + u"c" + Repeat(u"a", 10) + u"c";
    const MatchList all = re.FindAll(subject, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.start(0), 0);
    EXPECT_EQ(all.end(0), 3001);
    EXPECT_EQ(all.start(1), 3001);
    EXPECT_EQ(all.end(1), 3012);
}

// With backreferences failed states are keyed by the text of the groups a later backreference
// compares (and the pending starts a later GroupEnd copies): the work grows polynomially with
// the subject, within k x program size x (length + 1)^2 for these, where a backtracker without
// memo needs about 2^length steps. The forced backtracker keys states from the first step; the
// automatic choice runs up to kStepsBeforeKeyedMemo steps without memo first.
TEST(Linearity, BackreferenceMemoKeepsTheWorkPolynomial) {
    struct Row {
        const char16_t* pattern;
        std::u16string (*subject)(int n);
        const char* expected;  // Describe() of the first match
    };
    const Row rows[] = {
        {u"(a+)+\\1b", [](int n) { return Repeat(u"a", n) + u"!b"; }, "none"},
        {u"(a|aa)+\\1c", [](int n) { return Repeat(u"a", n) + u"!c"; }, "none"},
        {u"^(\\w+)\\s?(\\w+\\s?)*\\1$", [](int n) { return Repeat(u"a", n) + u"!"; }, "none"},
        {u"^(\\w+)\\s?(\\w+\\s?)*\\1$", [](int n) { return u"ab " + Repeat(u"a", n) + u" ab"; },
         nullptr},
    };
    for (const Row& row : rows) {
        const Pattern re = Pattern::Compile(row.pattern, 0);
        for (const int n : {20, 40, 80, 160}) {
            const std::u16string subject = row.subject(n);
            const std::uint64_t size = subject.size() + 1;
            const std::uint64_t bound =
                kStepsPerStateBound * re.program().code.size() * size * size;
            for (MatcherChoice choice : {MatcherChoice::kAuto, MatcherChoice::kBacktracker}) {
                Searcher searcher(re.program(), subject, choice);
                std::vector<std::int32_t> slots(2 * std::size_t(re.groupCount() + 1));
                const bool found = searcher.Search(0, slots);
                const std::uint64_t before_memo =
                    choice == MatcherChoice::kAuto ? kStepsBeforeKeyedMemo + 16 * size : 0;
                EXPECT_LE(searcher.steps(), bound + before_memo)
                    << Printable(row.pattern) << " n=" << n;
                if (row.expected) {
                    EXPECT_EQ(Describe(re, subject, false, choice), row.expected)
                        << Printable(row.pattern) << " n=" << n;
                } else {
                    EXPECT_TRUE(found) << Printable(row.pattern) << " n=" << n;
                }
            }
        }
    }
}

// A one-unit loop keeps its run as one entry of the keyed set: from every start of a text
// without a match, (\w)[\s\S]* runs to the end and gives back to each place where the
// captured letter stands, once per letter; a start that captured a letter already tried meets
// that run and fails at once. Work linear in the text (quadratic when each start ran its walk,
// and a set entry per unit and letter overflowed the set on long texts).
TEST(Linearity, KeyedMemoKeepsLoopRunsWhole) {
    const Pattern re = Pattern::Compile(u"(\\w)[\\s\\S]*\\1\\1\\1\\1\\1\\1", 0);
    constexpr std::uint64_t kLetters = 8;
    for (const int n : {800, 1600, 3200}) {
        const std::u16string subject = Repeat(u"ab cd ef gh\n", n);
        const std::uint64_t size = subject.size() + 1;
        for (MatcherChoice choice : {MatcherChoice::kAuto, MatcherChoice::kBacktracker}) {
            Searcher searcher(re.program(), subject, choice);
            std::vector<std::int32_t> slots(4);
            EXPECT_FALSE(searcher.Search(0, slots)) << n;
            const std::uint64_t before_memo =
                choice == MatcherChoice::kAuto ? kStepsBeforeKeyedMemo + 16 * size : 0;
            EXPECT_LE(searcher.steps(), 8 * kLetters * size + before_memo) << n;
        }
    }
}

// An attempt that never chooses runs as a list of steps (backtrack_plan.cpp), but past the same
// number of steps it hands over to the keyed memo as the instructions would: from every start
// inside a long word \w+ runs to the word's end (quadratic work), until the memo keeps that run
// and the starts after it fail at once.
TEST(Linearity, StraightAttemptsHandOverToTheKeyedMemo) {
    const Pattern re = Pattern::Compile(u"\\w+\\s(\\w)\\1", 0);
    for (const int n : {4000, 16000}) {
        const std::u16string subject = Repeat(u"a", n) + u" xy";
        const std::uint64_t size = subject.size() + 1;
        Searcher searcher(re.program(), subject, MatcherChoice::kAuto);
        std::vector<std::int32_t> slots(4);
        EXPECT_FALSE(searcher.Search(0, slots)) << n;
        EXPECT_LE(searcher.steps(), 8 * size + kStepsBeforeKeyedMemo + 16 * size) << n;
    }
}

// A lazy one-unit loop keeps its run as one record too. In (.+?){0,500}\1! the keys are the
// iterations' pending starts; the loop's states from where a key's run starts to where the text
// stops it are one record instead of one set entry per unit. The work stays within
// 4 x (length + 1)^3 for both kinds of loop (23 times that at 160 units, and no answer within
// the default budget at 185, with an entry per unit).
TEST(Linearity, KeyedMemoKeepsLazyLoopRunsWhole) {
    const std::u16string letters =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char16_t* pattern : {u"(.+?){0,500}\\1!", u"(.+){0,500}\\1!"}) {
        const Pattern re = Pattern::Compile(pattern, 0);
        for (const int n : {40, 80, 160, 185}) {
            const std::u16string subject = Repeat(letters, 4).substr(0, std::size_t(n)) + u"\n!";
            const std::uint64_t size = subject.size() + 1;
            for (MatcherChoice choice : {MatcherChoice::kAuto, MatcherChoice::kBacktracker}) {
                // The program a search of this subject runs (the repeat's copies).
                const std::shared_ptr<const Program> program = re.ProgramFor(subject.size());
                Searcher searcher(*program, subject, choice);
                std::vector<std::int32_t> slots(4);
                ASSERT_TRUE(searcher.Search(0, slots)) << Printable(pattern) << " n=" << n;
                EXPECT_EQ(slots[0], n + 1) << Printable(pattern) << " n=" << n;
                const std::uint64_t before_memo =
                    choice == MatcherChoice::kAuto ? kStepsBeforeKeyedMemo + 16 * size : 0;
                EXPECT_LE(searcher.steps(), 4 * size * size * size + before_memo)
                    << Printable(pattern) << " n=" << n;
            }
        }
    }
}

// The budget stays the last guard: six groups compared after the loop give keys beyond any
// polynomial of a small degree, and the search stops instead of running on.
TEST(Linearity, BackreferenceBudgetStopsSearchesBeyondTheMemo) {
    const Pattern re = Pattern::Compile(u"(x*)(x*)(x*)(x*)(x*)(x*)\\1\\2\\3\\4\\5\\6y", 0);
    std::vector<std::int32_t> slots(14);
    // The searcher keeps a view of it. The y past a line break makes every start a candidate.
    const std::u16string subject = Repeat(u"x", 200) + u"\ny";
    for (MatcherChoice choice : {MatcherChoice::kAuto, MatcherChoice::kBacktracker}) {
        try {
            Searcher searcher(re.program(), subject, choice, SearchLimits{.max_work = 2'000'000});
            searcher.Search(0, slots);
            ADD_FAILURE() << "expected the work budget to run out";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kErrTooComplex);
            EXPECT_EQ(e.offset(), Error::kNoOffset);
        }
    }
    // Within budget the same pattern works.
    ASSERT_TRUE(re.Search(u"xxxxy", 0, slots));
    EXPECT_EQ(slots[1], 5);
}

}  // namespace
}  // namespace vantello::engine::testing
