// Literals held to Multiline line starts and ends: which programs take the candidate tests, what
// a global search through them finds (the same as the backtracker on random texts of short lines,
// \r\n and lone \r included), and the hand-over to the DFA where the tests re-read the text.
#include "engine/matchers/anchored_literals.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

constexpr unsigned M = kMultiline;

TEST(AnchoredLiterals, WhichProgramsTakeTheTests) {
    struct Row {
        const char16_t* pattern;
        unsigned flags;
        bool tested;
    };
    const Row rows[] = {
        {u"^Sherlock Holmes|Sherlock Holmes$", M, true},
        {u"^ab", M, true},
        {u"ab$", M, true},
        {u"^ab$", M, true},
        {u"ab|^cd|ef|gh$", M, true},
        {u"\\u00e9\U0001F600$", M, true},  // a surrogate pair is two units
        {u"ab|cd", M, false},              // no anchor: a literal set
        {u"^ab", 0, false},                // ^ of the whole subject
        {u"^ab", kIgnoreCase | M, false},  // folded units
        {u"^(ab)", M, false},              // a group
        {u"^a+b", M, false},
        {u"^$", M, false},  // empty literal
        {u"^ab|^", M, false},
        {u"^ab\\b", M, false},
        {u"^a.", M, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Pattern::Compile(row.pattern, row.flags).program().anchored_literals != nullptr,
                  row.tested)
            << Printable(row.pattern);
    const Pattern re = Pattern::Compile(u"ab|^cd|ef|gh$", M);
    const auto& branches = re.program().anchored_literals->branches();
    ASSERT_EQ(branches.size(), 4u);
    EXPECT_EQ(branches[1].literal, u"cd");
    EXPECT_TRUE(branches[1].line_start && !branches[1].line_end);
    EXPECT_TRUE(branches[3].line_end && !branches[3].line_start);
}

TEST(AnchoredLiterals, GlobalSearchFindsWhatTheBacktrackerFinds) {
    // Branches that share a start, overlap, and differ in their anchors; texts of short lines.
    const char16_t* const patterns[] = {u"^ab|ab$", u"b$|^ab", u"^abc|ab|c$", u"^a|a$|^aa$",
                                        u"^ba\\r|\\nab$"};
    const std::u16string alphabet = u"aabbc\n\n\r x";
    std::mt19937 random(5);
    for (const char16_t* pattern : patterns) {
        const Pattern re = Pattern::Compile(pattern, M);
        ASSERT_NE(re.program().anchored_literals, nullptr) << Printable(pattern);
        for (int round = 0; round < 300; ++round) {
            std::u16string text(random() % 40, u' ');
            for (char16_t& unit : text) unit = alphabet[random() % alphabet.size()];
            EXPECT_EQ(Describe(re, text, true),
                      Describe(re, text, true, MatcherChoice::kBacktracker))
                << Printable(pattern) << " on " << Printable(text);
        }
    }
}

// Each candidate at the end of a run of 'a's is compared up to the run's end: the tests would
// read each unit about as often as the literal is long, so the DFA takes over, with the same
// matches.
TEST(AnchoredLiterals, TestsThatReReadTheTextHandOverToTheDfa) {
    const std::u16string literal = std::u16string(200, u'a') + u'b';
    const Pattern re = Pattern::Compile(u"^x" + literal + u"|" + literal + u"$", M);
    ASSERT_NE(re.program().anchored_literals, nullptr);
    std::u16string subject;
    for (int block = 0; block < 1000; ++block)
        subject += std::u16string(200, u'a') + std::u16string(200, u'\n');
    subject += literal;
    auto search = [&](std::u16string_view text) {
        Searcher searcher(re.program(), text);
        std::vector<std::int32_t> slots(2), starts;
        for (std::size_t from = 0; from <= text.size() && searcher.Search(from, slots);)
            starts.push_back(slots[0]), from = std::size_t(slots[1]);
        return std::make_pair(starts, searcher.dfa_ran());
    };
    const auto [starts, dfa_ran] = search(subject);
    EXPECT_EQ(starts, std::vector<std::int32_t>{400'000});
    EXPECT_TRUE(dfa_ran);
    // On plain text the tests alone answer.
    const std::u16string lines = u"x" + literal + u"\n" + literal + u"x\n" + literal;
    const auto [line_starts, line_dfa_ran] = search(lines);
    EXPECT_EQ(line_starts, (std::vector<std::int32_t>{0, 406}));
    EXPECT_FALSE(line_dfa_ran);
}

}  // namespace
}  // namespace vantello::engine::testing
