// The work bound of a search (SearchLimits::max_work): counted in the units the matchers really
// spend, reached by patterns with backreferences while they run, and by patterns without them
// before they start, when program size x subject length is beyond it. One case per way a search
// used to run away (minutes, or gigabytes); subjects grow to show that the bound holds in steps.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/program/program.h"
#include "engine/syntax/parser.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

constexpr SearchLimits kSmall{.max_work = 2'000'000};

std::u16string Repeat(std::u16string_view unit, std::size_t count) {
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i) s += unit;
    return s;
}

// One search from 0 with a forced matcher: the matches' description, or the error number, and
// the steps spent either way (0 when the search was refused before it started).
struct Outcome {
    int error = 0;
    std::string found;  // "@start:end" or "none"
    std::uint64_t steps = 0;
};

Outcome Bounded(const Pattern& re, std::u16string_view subject, const SearchLimits& limits,
                MatcherChoice choice = MatcherChoice::kAuto) {
    Outcome out;
    std::optional<Searcher> searcher;
    try {
        // The program a search of this subject runs (copies the compile left for later).
        const std::shared_ptr<const Program> program = re.ProgramFor(subject.size());
        searcher.emplace(*program, subject, choice, limits);
        std::vector<std::int32_t> slots(program->SlotCount());
        out.found = searcher->Search(0, slots)
                        ? "@" + std::to_string(slots[0]) + ":" + std::to_string(slots[1])
                        : "none";
    } catch (const Error& e) {
        out.error = e.number();
    }
    out.steps = searcher ? searcher->steps() : 0;
    return out;
}

// How far a search may pass the bound: the last instruction or loop run before the check (a
// backreference comparison, a one-unit loop taken in one go), each at most a few units per unit
// of subject.
std::uint64_t Overshoot(std::size_t subject_length) {
    return 4 * (std::uint64_t(subject_length) + 1);
}

TEST(WorkBound, BackreferencesStopAtTheBoundWhateverTheSubjectLength) {
    // The captured text is compared again at every state: counted one step per comparison, the
    // work grew like n^2.3 before the budget stopped it (400,000 units: three minutes).
    // The subjects end in the unit every match holds, past a line break: every start before it
    // is a candidate.
    for (const char16_t* pattern : {u"(a*)\\1b", u"(.*)\\1b", u"(a+)\\1*b", u"(x+x+)+\\1y"}) {
        const Pattern re = Pattern::Compile(pattern, 0);
        const bool x = pattern[1] == u'x';
        for (std::size_t n : {2'000u, 20'000u, 200'000u}) {
            const std::u16string subject =
                std::u16string(n, x ? u'x' : u'a') + (x ? u"\ny" : u"\nb");
            const Outcome got = Bounded(re, subject, kSmall);
            EXPECT_EQ(got.error, kErrTooComplex) << Printable(pattern) << " on " << n;
            EXPECT_GE(got.steps, kSmall.max_work) << Printable(pattern) << " on " << n;
            EXPECT_LE(got.steps, kSmall.max_work + Overshoot(n))
                << Printable(pattern) << " on " << n;
        }
        // Short subjects still get their answer.
        EXPECT_EQ(Bounded(re, u"aab", kSmall).error, 0) << Printable(pattern);
    }
    EXPECT_EQ(Bounded(Pattern::Compile(u"(a*)\\1b", 0), u"caab", kSmall).found, "@1:4");
}

TEST(WorkBound, BackreferenceComparisonsCountTheUnitsTheyCompare) {
    // (a*)\1b on n units compares about n^3 / 24 units in all (a capture of k units is compared
    // where 2k units are left) against about n^2 instructions: the count grows eight-fold when n
    // doubles, not four-fold.
    // The b at the end, past a line break, is the only match: every start before it is tried.
    // The alternation after the backreference is no single test it could check first at the
    // captured text's end, so every capture is compared.
    const Pattern re = Pattern::Compile(u"(a*)\\1(?:b|c)", 0);
    const SearchLimits unbounded{.max_work = ~std::uint64_t(0)};
    const Outcome small = Bounded(re, std::u16string(200, u'a') + u"\nb", unbounded);
    const Outcome large = Bounded(re, std::u16string(400, u'a') + u"\nb", unbounded);
    ASSERT_EQ(small.found, "@201:202");
    ASSERT_EQ(large.found, "@401:402");
    EXPECT_GT(large.steps, 6 * small.steps);
    EXPECT_GT(large.steps, 400u * 400 * 400 / 24);
}

TEST(WorkBound, BackreferenceShapesThatPruneTheirAttemptsAreAnsweredInLinearWork) {
    // Each ran into the default bound before: every capture of (a*) compared where a `b` could
    // not follow it; every split of the a's by (a+)+ tried where the text ends with no `a`; the
    // lookahead's run of a's read again from every start.
    struct Case {
        const char16_t* pattern;
        std::u16string (*subject)(std::size_t n);
        std::string (*found)(std::size_t n);
    };
    const Case cases[] = {
        // An odd number of a's: the captured half and its copy fit from the second a on.
        {u"(a*)\\1b", [](std::size_t n) { return std::u16string(2 * n + 1, u'a') + u"b"; },
         [](std::size_t n) { return "@1:" + std::to_string(2 * n + 2); }},
        {u"^(a+)+\\1$", [](std::size_t n) { return std::u16string(n, u'a') + u"b"; },
         [](std::size_t) { return std::string("none"); }},
        {u"(?=(a+))\\1b", [](std::size_t n) { return std::u16string(n, u'a') + u"cb"; },
         [](std::size_t) { return std::string("none"); }},
    };
    for (const Case& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        for (const std::size_t n : {1'000u, 10'000u, 100'000u}) {
            const std::u16string subject = c.subject(n);
            const Outcome got = Bounded(re, subject, SearchLimits{});
            EXPECT_EQ(got.error, 0) << Printable(c.pattern) << " on " << n;
            EXPECT_EQ(got.found, c.found(n)) << Printable(c.pattern) << " on " << n;
            EXPECT_LE(got.steps, 16 * (subject.size() + 1)) << Printable(c.pattern) << " on " << n;
        }
    }
}

TEST(WorkBound, KeyedMemoLookupsBeyondTheCachesCountTheirMemoryWait) {
    // 500 copies of ((?:a|.)+) and the captured text in the key: the keyed set of failed states
    // grows to megabytes, where a lookup waits on memory as long as dozens of instructions run.
    // Counted as one unit each, such searches ran up to ten times the bound's time (7.6 s under
    // the default bound on 185 units for (.+){0,500}\1!, whose one-unit loop now keeps a run
    // in one entry). The alternation keeps the loop out of the runs, one state per unit.
    // Its 500 copies whatever the subject's length (no cap opens the repeat for short ones).
    const Pattern re = Pattern::CompileCapped(u"((?:a|.)+){0,500}\\1!", 0, Node::kUnbounded);
    const std::u16string alphanumerics =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A final ! past a line break: every start is a candidate, the last one matches.
    const std::u16string subject = alphanumerics.substr(0, 60) + u"\n!";
    const std::u16string half = subject.substr(0, 30) + u"\n!";
    const SearchLimits unbounded{.max_work = ~std::uint64_t(0)};
    // On 30 units the set stays within the caches, one unit per lookup.
    const Outcome shorter = Bounded(re, half, kSmall);
    ASSERT_EQ(shorter.found, "@31:32");
    // Twice the subject gives at most 8 times the states (position x captured text), about 7
    // times the units when every lookup counted one; past the caches each counts for more.
    const Outcome full = Bounded(re, subject, unbounded);
    ASSERT_EQ(full.found, "@61:62");
    EXPECT_GT(full.steps, 16 * shorter.steps);
    EXPECT_EQ(Bounded(re, subject, SearchLimits{.max_work = 8 * shorter.steps}).error,
              kErrTooComplex);
}

TEST(WorkBound, UnitsTheStartScanAndLoopScansPassCount) {
    // The backtracker skips to word starts (here past long runs of commas, where no attempt
    // runs) and scans \w+ eight units at a time; every unit passed over still counts, so a
    // bound below the subject's length stops the search.
    const Pattern re = Pattern::Compile(u"\\b(\\w+)\\s+\\1\\b", 0);
    const std::u16string subject = Repeat(u"abcdefghij " + std::u16string(40, u','), 1'000);
    const Outcome full = Bounded(re, subject, SearchLimits{.max_work = ~std::uint64_t(0)});
    EXPECT_EQ(full.found, "none");
    EXPECT_GE(full.steps, subject.size());
    const Outcome stopped = Bounded(re, subject, SearchLimits{.max_work = subject.size() / 2});
    EXPECT_EQ(stopped.error, kErrTooComplex);
}

TEST(WorkBound, ShortBacktrackingSearchesAnswerUnderTheDefaultBound) {
    // A floor of a million steps stopped this on 18 units where backtracking peers answer at
    // once; the bound is now the same for every subject length.
    const Pattern re = Pattern::Compile(u"(b)?(?:.+.+)+y\\1", 0);
    // A y at the end (past a line break) that no match can use: every start is a candidate.
    for (std::size_t n : {10u, 14u, 18u}) {
        const Outcome got = Bounded(re, std::u16string(n, u'a') + u"\ny", SearchLimits{});
        EXPECT_EQ(got.error, 0) << n;
        EXPECT_EQ(got.found, "none") << n;
        EXPECT_LT(got.steps, kDefaultMaxWork) << n;
    }
    EXPECT_EQ(Describe(re, u"aaybay", false), "@0:aaybay,~");
    // The keyed memo keeps it polynomial: far longer subjects answer within a small bound too.
    const Outcome longer = Bounded(re, std::u16string(2000, u'a') + u"\ny", kSmall);
    EXPECT_EQ(longer.error, 0);
    EXPECT_EQ(longer.found, "none");
    // A search beyond the memo (six groups compared) stops at the small bound, within it.
    const Pattern six = Pattern::Compile(u"(x*)(x*)(x*)(x*)(x*)(x*)\\1\\2\\3\\4\\5\\6y", 0);
    const Outcome stopped = Bounded(six, std::u16string(200, u'x') + u"\ny", kSmall);
    EXPECT_EQ(stopped.error, kErrTooComplex);
    EXPECT_LE(stopped.steps, kSmall.max_work + Overshoot(200));
}

TEST(WorkBound, LiteralsRunWhateverTheProgramSizeTimesTheSubject) {
    // A plain literal is found by its substring search alone: program x subject says
    // nothing about that work, so such searches are never refused up front (a pasted
    // 40,000-unit literal searched in a text of the same size was refused by the default bound).
    // The program here is too large for the DFA.
    const SearchLimits tiny{.max_work = 1'000};
    const std::u16string literal = Repeat(u"x", 5000) + u"y";
    EXPECT_EQ(Bounded(Pattern::Compile(literal, 0), u"x" + literal, tiny).found, "@1:5002");
}

TEST(WorkBound, HugeLinearProgramsAreRefusedBeforeTheWork) {
    // Nested counted repeats expand to tens of thousands of instructions; the linear matchers
    // would run through them at every position (100,000 units: minutes).
    struct Case {
        const char16_t* pattern;
        std::size_t units;
    };
    for (const Case& c : {Case{u"((a{1,30}){1,30}){1,30}b", 100'000}}) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        const std::u16string subject(c.units, u'a');
        for (MatcherChoice choice : {MatcherChoice::kBacktracker, MatcherChoice::kPikeVm}) {
            const Outcome got = Bounded(re, subject, SearchLimits{}, choice);
            EXPECT_EQ(got.error, kErrTooComplex) << Printable(c.pattern);
            EXPECT_EQ(got.steps, 0u) << Printable(c.pattern);
        }
        // The strategy may first let the lazy DFA try (its work is bounded by its cache); the
        // answer is right or the refusal, never a long search.
        const Outcome got = Bounded(re, subject, SearchLimits{});
        EXPECT_TRUE(got.error == kErrTooComplex || (got.error == 0 && got.found == "none"))
            << Printable(c.pattern);
        EXPECT_LE(got.steps, kDefaultMaxWork) << Printable(c.pattern);
    }
}

TEST(WorkBound, LinearSearchesBelowTheBoundRunToTheEnd) {
    // program size x (subject length + 1) decides: searches just below it answer, searches
    // above it are refused, whatever they would have found. A linear matcher spends at most a
    // few steps per instruction and position (linearity_test.cpp): the product is the measure,
    // the steps stay within a small multiple of it.
    const Pattern re = Pattern::Compile(u"(?:a{1,10}){1,10}b", 0);
    const std::uint64_t size = re.program().code.size();
    const std::size_t fits = std::size_t(kSmall.max_work / size) - 1;  // longest subject allowed
    const std::u16string below = std::u16string(fits - 1, u'a') + u"b";
    for (MatcherChoice choice : {MatcherChoice::kBacktracker, MatcherChoice::kPikeVm}) {
        const Outcome got = Bounded(re, below, kSmall, choice);
        EXPECT_EQ(got.error, 0);
        // At most 100 units before the b.
        EXPECT_EQ(got.found, "@" + std::to_string(fits - 101) + ":" + std::to_string(fits));
        EXPECT_LE(got.steps, 4 * kSmall.max_work);
        EXPECT_EQ(Bounded(re, below + u"aa", kSmall, choice).error, kErrTooComplex);
    }
}

TEST(WorkBound, LookaheadsNestAThousandDeep) {
    // Each level kept the captures of the levels inside it: 10,000 levels took 1.8 GB.
    const std::u16string deepest = Repeat(u"(?=(", 1000) + u"a" + Repeat(u"))", 1000);
    const Pattern re = Pattern::Compile(deepest, 0);
    std::vector<std::int32_t> slots(re.program().SlotCount());
    ASSERT_TRUE(re.Search(u"ba", 0, slots));
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[2 * 1000], 1);  // the innermost group holds the "a"
    EXPECT_EQ(slots[2 * 1000 + 1], 2);

    struct TooDeep {
        std::u16string pattern;
        std::size_t offset;  // of the '(' one level too deep
    };
    for (const TooDeep& c : {
             TooDeep{Repeat(u"(?=(", 1001) + u"a" + Repeat(u"))", 1001), 4 * 1000},
             TooDeep{Repeat(u"(?=", 400'000) + u"a" + Repeat(u")", 400'000), 3 * 1000},
             TooDeep{Repeat(u"(?!", 500) + Repeat(u"(?=(?:", 501), 3 * 500 + 6 * 500},
         }) {
        try {
            Pattern::Compile(c.pattern, 0);
            ADD_FAILURE() << "no error at depth " << c.offset;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kErrSyntax);
            EXPECT_EQ(e.offset(), c.offset);
        }
    }
    // The limit is on nesting: lookaheads side by side are not counted together.
    EXPECT_EQ(Describe(Pattern::Compile(Repeat(u"(?=a)", 5000) + u"a", 0), u"ba", false), "@1:a");
}

TEST(WorkBound, DfaStatesCountWhatBuildingThemCosts) {
    // Each state of [a-z]{0,300}# holds up to 300 threads; stepping builds a new state per unit.
    const Pattern re = Pattern::Compile(u"[a-z]{0,300}#", 0);
    ASSERT_TRUE(re.program().dfa_supported);
    const Outcome got = Bounded(re, std::u16string(300, u'q'), SearchLimits{}, MatcherChoice::kDfa);
    EXPECT_EQ(got.found, "none");
    EXPECT_GT(got.steps, 300u * 300 / 2);
}

}  // namespace
}  // namespace vantello::engine::testing
