// The multi-literal search against a plain search for each literal: every occurrence found (no
// false negatives), the first literal in order reported where several start at one position,
// with the vector tables and without, from every start; texts around the 32-unit block edges
// and the text's end, and units whose low byte is a literal's but whose high byte is not; sets
// of more than 16 literals (the hashed search) among them.
// Which patterns get a literal set, and whether it is the whole pattern.
#include "engine/prefilter/literal_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

// The first position >= from where some literal occurs, and the first literal there.
std::size_t PlainFind(const std::vector<std::u16string>& literals, std::u16string_view text,
                      std::size_t from, std::size_t& which) {
    for (std::size_t pos = from; pos < text.size(); ++pos)
        for (std::size_t i = 0; i < literals.size(); ++i)
            if (text.substr(pos).starts_with(literals[i])) {
                which = i;
                return pos;
            }
    return kNone;
}

TEST(LiteralSet, FindsWhatAPlainSearchFinds) {
    const std::vector<std::vector<std::u16string>> sets = {
        {u"Holmes", u"Watson"},
        {u"abc", u"ab", u"abcd", u"bc"},  // prefixes of each other: the first in order wins
        {u"\u0434\u043e\u043c", u"\u0434\u0430"},  // Cyrillic: low bytes 0x34, 0x3e, ...
        {u"4>", u"xy", u"yx", u"zz", u"q\u0444", u"aa", u"ab", u"ba", u"bb", u"cc", u"dd"},
        // More than 16: the hashed search, on two leading units here and four in the next set.
        {u"ab", u"abc", u"abcd", u"abce", u"ba", u"bb", u"cd", u"dc", u"xy", u"yx", u"zq", u"qz",
         u"Ho", u"Hol", u"Wat", u"so", u"\u0434\u043e", u"\u0434\u043e\u043c\u0430"},
        {u"abcdx", u"abcd", u"abce", u"bcda", u"cdab", u"dabc", u"xyzq", u"qzyx", u"Holmes",
         u"Watson", u"Holm", u"ones", u"\u0434\u043e\u043c\u0430", u"aaaa", u"bbbb", u"cccc",
         u"abcdy", u"zzzz"},
    };
    std::mt19937 random(7);
    // Units that meet the literals' low bytes with other high bytes, and the literals' own.
    const std::u16string alphabet = u"abcdxyzq4>HolmesWatson\u0434\u043e\u043c\u0430\u0444\u0134 ";
    for (const auto& literals : sets) {
        const auto set = LiteralSet::Build(literals);
        ASSERT_NE(set, nullptr);
        std::size_t occurrences = 0;  // the random texts do hold literals
        for (std::size_t length : {0, 1, 5, 31, 32, 33, 34, 63, 64, 65, 100, 300}) {
            // Random units and literals, some with one unit's high byte changed.
            std::u16string text;
            while (text.size() < length) {
                if (random() % 4 != 0) {
                    text += alphabet[random() % alphabet.size()];
                    continue;
                }
                std::u16string l = literals[random() % literals.size()];
                if (random() % 3 == 0) l[random() % l.size()] ^= 0x100;
                text += l;
            }
            text.resize(length);
            for (std::size_t from = 0; from <= text.size() + 1; ++from) {
                std::size_t want_which = 0, got_which = 0, portable_which = 0;
                const std::size_t want = PlainFind(literals, text, from, want_which);
                EXPECT_EQ(set->Find(text, from, &got_which), want)
                    << Printable(text) << " " << from;
                EXPECT_EQ(set->FindPortable(text, from, &portable_which), want);
                if (want != kNone) {
                    ++occurrences;
                    EXPECT_EQ(got_which, want_which) << Printable(text) << " " << from;
                    EXPECT_EQ(portable_which, want_which);
                }
            }
        }
        EXPECT_GT(occurrences, 100u);
    }
}

TEST(LiteralSet, BuiltOnlyForSeveralLiteralsOfTwoUnitsOrMore) {
    EXPECT_EQ(LiteralSet::Build({u"alone"}), nullptr);
    EXPECT_EQ(LiteralSet::Build({u"ab", u"c"}), nullptr);
    EXPECT_EQ(LiteralSet::Build(std::vector<std::u16string>(65, u"ab")), nullptr);
    EXPECT_NE(LiteralSet::Build(std::vector<std::u16string>(64, u"ab")), nullptr);
}

TEST(LiteralSet, FromPatterns) {
    struct Row {
        const char16_t* pattern;
        unsigned flags;
        std::vector<std::u16string> literals;  // empty: no set
        bool is_pattern;
    };
    const Row rows[] = {
        {u"Sherlock|Holmes|Watson", 0, {u"Sherlock", u"Holmes", u"Watson"}, true},
        {u"Holmes.{0,25}Watson|Watson.{0,25}Holmes", 0, {u"Holmes", u"Watson"}, false},
        {u"ab|Cd", kIgnoreCase, {u"AB", u"Ab", u"aB", u"ab", u"CD", u"Cd", u"cD", u"cd"}, true},
        {u"(ab|cd)e", 0, {u"abe", u"cde"}, false},  // groups: the set only prefilters
        {u"\\bab|cd\\b", 0, {u"ab", u"cd"}, false},
        {u"ab+|cd", 0, {u"ab", u"cd"}, false},  // literals that start with another dropped
        {u"ab|c", 0, {}, false},                // too short to prefilter
        {u"ab|[a-z]x", 0, {}, false},           // a class of 26: too many
        {u"ab|c*", 0, {}, false},               // an empty match
        {u"(a)\\1|bc", 0, {}, false},           // a backreference first
    };
    for (const Row& row : rows) {
        const Pattern re = Pattern::Compile(row.pattern, row.flags);
        const LiteralFacts& facts = re.program().facts;
        if (row.literals.empty()) {
            EXPECT_EQ(facts.literal_set, nullptr) << Printable(row.pattern);
            continue;
        }
        ASSERT_NE(facts.literal_set, nullptr) << Printable(row.pattern);
        std::vector<std::u16string> got;
        for (std::size_t i = 0; i < facts.literal_set->size(); ++i)
            got.push_back(facts.literal_set->literal(i));
        std::sort(got.begin(), got.end());
        std::vector<std::u16string> want = row.literals;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << Printable(row.pattern);
        EXPECT_EQ(facts.literal_set_is_pattern, row.is_pattern) << Printable(row.pattern);
    }
}

TEST(LiteralSet, AlternativesThatStartWithOneLiteralGiveAPrefix) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char16_t* prefix;
    } rows[] = {
        {u"^Sherlock Holmes|Sherlock Holmes$", kMultiline, u"Sherlock Holmes"},
        {u"ab+c|ab", 0, u"ab"},
        {u"(?:xy|xy)z", 0, u"xyz"},
    };
    for (const auto& row : rows) {
        const Pattern re = Pattern::Compile(row.pattern, row.flags);
        const LiteralFacts& facts = re.program().facts;
        EXPECT_EQ(facts.prefix, row.prefix) << Printable(row.pattern);
        EXPECT_EQ(facts.literal_set, nullptr) << Printable(row.pattern);
    }
}

}  // namespace
}  // namespace vantello::engine::testing
