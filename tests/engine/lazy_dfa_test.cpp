// The lazy DFA's scan loops on long subjects, against the Pike VM (another matcher, no shared
// code): the semantics table only has short subjects, which never reach what the DFA does over
// long runs. Dense stretches (next_candidate skips little, so the DFA stops asking it), long
// sparse ones (asked again after a while), long runs of match states ([\s\S]*, \w+), states
// skipped over by a vectorised search (.*, [ -]+) and start pcs reached by older threads ((ab)*c).
#include "engine/matchers/lazy_dfa.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/program/program.h"
#include "engine/search.h"
#include "engine/strategy.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// Words and separators picked by a seeded generator: the same subject on every run.
std::u16string Dense(std::mt19937& rng, std::size_t length) {
    static const char* const kWords[] = {
        "ab",   "abc",     "ababc", "Holmes",  "Watson", "ring", "nation",
        "aaaa", "Mr",      "x",     "z",       "bcd",    "ing",  "Abcdefghijkl",
        "n",    "running", "a@b.c", "\"Hi!\"", "ababab", "c",    "7"};
    static const char* const kSeparators[] = {" ", "  ", "\n", "\r\n", ", ", ". ", "-", ""};
    std::string out;
    while (out.size() < length) {
        out += kWords[rng() % std::size(kWords)];
        out += kSeparators[rng() % std::size(kSeparators)];
    }
    return U16(out);
}

// Long runs without candidates for most patterns, a word now and then.
std::u16string Sparse(std::mt19937& rng, std::size_t length) {
    std::string out;
    while (out.size() < length) {
        out += std::string(200 + rng() % 3000, rng() % 2 ? ' ' : '-');
        out += rng() % 2 ? "Holmes ring" : "ab\nc";
    }
    return U16(out);
}

// Where two descriptions first differ, with some context, instead of two long strings.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const std::size_t from = i > 60 ? i - 60 : 0;
    return "at " + std::to_string(i) + ": dfa \"" + a.substr(from, 120) + "\" vs pike vm \"" +
           b.substr(from, 120) + "\"";
}

struct Row {
    const char16_t* pattern;
    unsigned flags;
};

const Row kRows[] = {
    {u"\\w+", 0},
    {u"[\\s\\S]*", 0},
    {u"[a-zA-Z]+ing", 0},
    {u"[A-Za-z]{8,13}", 0},
    {u"\\b\\w+n\\b", 0},
    {u"\\w+\\s+Holmes\\s+\\w+", 0},
    {u"Holmes|Watson|ring", 0},
    {u"holmes|WATSON", kIgnoreCase},
    {u"([\\w.+-]+)@([\\w.-]+)\\.([\\w.-]+)", 0},
    {u"[\"'][^\"']{0,30}[?!.][\"']", 0},
    {u"(ab)*c", 0},
    {u"(a+)*[b-z]", 0},
    {u"(?:ab|a)(?:c|bcd)", 0},
    {u"(a|ab)(c|bcd)(d*)", 0},
    {u"x*", 0},
    {u"a*?b", 0},
    {u"[a-c]+?c", 0},
    {u"^\\w+$", kMultiline},
    {u"^|-$", kMultiline},
    {u"\\B\\w\\b", 0},
    {u"g\\b|\\bM", 0},
    {u".{0,3}z", 0},
    // States that step back to themselves but over a few units, skipped by a vectorised search.
    {u".*", 0},
    {u"Holmes.*ring", 0},
    {u"^.*$", kMultiline},
    {u"[^-]*-", 0},
    {u"[^ab]*a", 0},
    {u"[\\s\\S]*?x", 0},
    {u"\\w[^\\n]*\\b", 0},
    {u".*\\bx", 0},  // the unit before decides \b: a space and a letter lead to different states
    // States that step back to themselves over a few unit ranges, skipped by a range scan: long
    // runs in the sparse stretch, short ones (the scan judged not to pay, then tried again) in
    // the dense ones.
    {u".*[^A-Z]|[A-Z]", 0},
    {u"[ \\-a-z]*[^ \\-a-z]|-", 0},
    {u"[ \\-]+", 0},
    {u"[ \\-]+\\b", 0},
    {u"(?:[ a-g]|-)*[h-z]", 0},
    // ^ and $ without Multiline: the text's bounds, which line breaks are not.
    {u"^\\w+", 0},
    {u"^.*$", 0},
    {u"\\w+$|ring", 0},
};

TEST(LazyDfa, LongSubjectsGiveWhatThePikeVmGives) {
    std::mt19937 rng(20240611);
    // Sparse stretch longer than the distance after which next_candidate is asked again; the
    // all-dense subject puts those points (twice) inside words and matches.
    const std::u16string subjects[] = {Dense(rng, 8000) + Sparse(rng, 70000) + Dense(rng, 8000),
                                       Dense(rng, 150000)};
    // Shorter subjects after the long ones: the DFA pool hands the same DFA (and what it learnt
    // about next_candidate and its skips) to the next search. Long runs of capitals make every
    // search of .*[^A-Z]|[A-Z] skip to the run's end.
    const std::u16string shorter[] = {Dense(rng, 300),
                                      U16(std::string(600, 'A') + "b\n" + std::string(500, 'Q')),
                                      U16("ab"), U16("")};
    for (const Row& row : kRows) {
        const Pattern re = Pattern::Compile(row.pattern, row.flags);
        ASSERT_TRUE(LazyDfa::Supports(re.program())) << Printable(row.pattern);
        for (const std::u16string& subject : subjects) {
            for (bool global : {true, false}) {
                const std::string dfa = Describe(re, subject, global, MatcherChoice::kDfa);
                const std::string pike = Describe(re, subject, global, MatcherChoice::kPikeVm);
                EXPECT_EQ(dfa, pike) << Printable(row.pattern) << " " << FirstDifference(dfa, pike);
            }
        }
        for (const std::u16string& s : shorter)
            EXPECT_EQ(Describe(re, s, true, MatcherChoice::kDfa),
                      Describe(re, s, true, MatcherChoice::kPikeVm))
                << Printable(row.pattern) << " on " << Printable(s);
    }
}

// Patterns whose every match ends at the text's end take the reverse pass from there
// (SearchPlan::reverse_anchored), which reads back over long runs of one state ([ -~]*, \w*) or
// stops at once: the automatic search against the Pike VM on long subjects that end in a word,
// a line break or other units, searched from the start and from inside the text.
TEST(LazyDfa, ReversePassFromTheTextEndGivesWhatThePikeVmGives) {
    std::mt19937 rng(99);
    const std::u16string dense = Dense(rng, 30000);
    const std::u16string subjects[] = {dense + u"ring", dense + u"ring\n", dense + u"ab -",
                                       Sparse(rng, 30000) + u"Holmes ring",
                                       std::u16string(20000, u'a')};
    const char16_t* const patterns[] = {
        u"\\w+$",      u"[ -~]*ring$", u"(a|ab)(c|bcd)?(\\w*)$", u"(?:^|\\n)(\\w*)$",
        u"[\\s\\S]*$", u"x*$",         u"(?:ring|-)$",           u"\\b(\\w+)\\b\\W*$"};
    for (const char16_t* pattern : patterns) {
        const Pattern re = Pattern::Compile(pattern, 0);
        ASSERT_TRUE(re.program().plan && re.program().plan->reverse_anchored) << Printable(pattern);
        for (const std::u16string& subject : subjects) {
            const std::string automatic = Describe(re, subject, true);
            const std::string pike = Describe(re, subject, true, MatcherChoice::kPikeVm);
            EXPECT_EQ(automatic, pike)
                << Printable(pattern) << " " << FirstDifference(automatic, pike);
            std::vector<std::int32_t> slots(re.program().SlotCount()), expected(slots.size());
            for (const std::size_t from :
                 {subject.size() / 2, subject.size() - 3, subject.size()}) {
                const bool found = re.Search(subject, from, slots);
                Searcher pike_vm(re.program(), subject, MatcherChoice::kPikeVm);
                EXPECT_EQ(found, pike_vm.Search(from, expected))
                    << Printable(pattern) << " from " << from;
                if (found) {
                    EXPECT_EQ(slots, expected) << Printable(pattern) << " from " << from;
                }
            }
        }
    }
}

// Searches from a position inside the text, then from one before it (as a caller that moves back
// does): the DFA starts judging next_candidate afresh and still finds every match.
TEST(LazyDfa, SearchesFromEarlierPositionsAgree) {
    std::mt19937 rng(7);
    const std::u16string subject = Dense(rng, 20000);
    for (const Row& row : kRows) {
        const Pattern re = Pattern::Compile(row.pattern, row.flags);
        Searcher dfa(re.program(), subject, MatcherChoice::kDfa);
        Searcher pike(re.program(), subject, MatcherChoice::kPikeVm);
        std::vector<std::int32_t> a(2 * std::size_t(re.groupCount() + 1)), b(a.size());
        for (std::size_t from :
             {std::size_t(15000), std::size_t(3), std::size_t(12000), std::size_t(0)}) {
            const bool found = dfa.Search(from, a);
            ASSERT_EQ(found, pike.Search(from, b)) << Printable(row.pattern) << " from " << from;
            if (found) {
                EXPECT_EQ(a, b) << Printable(row.pattern) << " from " << from;
            }
        }
    }
}

// One pattern searched from several threads at once: each search leases its own DFA from the
// pattern's pool (the first thread's own one, one passed on without a lock, the others through
// the locked list), and every thread gets what a search alone gets. Each thread keeps one
// search open while it runs another, so the owner thread also takes the shared way. The
// sanitizer build catches a DFA handed to two searches or freed twice.
TEST(LazyDfa, SearchesFromSeveralThreadsShareThePool) {
    std::mt19937 rng(11);
    const std::u16string subject = Dense(rng, 4000);
    const char16_t* const pattern = u"(\\w+)@(\\w+)|Holmes|\\d+";
    const Pattern fresh = Pattern::Compile(pattern, 0);
    const std::string alone = Describe(fresh, subject, true);
    std::vector<std::int32_t> first_alone(6);
    ASSERT_TRUE(Searcher(fresh.program(), subject).Search(0, first_alone));
    const Pattern re = Pattern::Compile(pattern, 0);  // no search yet: no owner thread
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                Searcher open(re.program(), subject);
                std::vector<std::int32_t> first(6);
                open.Search(0, first);
                const std::string got = Describe(re, subject, true);
                if (got != alone) seen[t] = got;
                if (first != first_alone) seen[t] = "first match differs";
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& got : seen) EXPECT_EQ(got, "");
}

}  // namespace
}  // namespace vantello::engine::testing
