// The pair screen: which patterns get one (few first two units in prose), and that its vector
// rounds never drop a position the pair test keeps, on texts with units beyond ASCII, at every
// starting position and near the text's end. The semantics table runs patterns with a screen
// through every matcher.
#include "engine/prefilter/pair_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "engine/prefilter/literal_facts.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

const char16_t* const kDates =
    u"(January|February|March|April|May|June|July|August|September|October|November|"
    u"December)\\s+(\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{2,4})";

TEST(PairScreen, BuiltWhereFewPositionsPassInProse) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        bool screened;
    } cases[] = {
        {kDates, kIgnoreCase, true},    {u"cat|dog|eel|fox|gnu", kIgnoreCase, true},
        {u"\\w+ing", 0, false},  // a word unit, then another: most of prose
        {u"\\b\\w{8,13}\\b", 0, false}, {u"Holmes", 0, false},  // a prefix: no pair test at all
        {u"[Hh]olmes", 0, false},
    };
    for (const auto& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, c.flags);
        EXPECT_EQ(re.program().facts.pair_screen != nullptr, c.screened) << Printable(c.pattern);
    }
}

// Text of words, digits, dates and units beyond ASCII (among them ones that fold to ASCII
// letters: the long s and the Kelvin sign), from a seeded generator.
std::u16string MixedText(std::mt19937& rng, std::size_t length) {
    static const char16_t* const kPieces[] = {
        u"the ",      u"March ",       u"12/3/99", u"DEC",       u" 7",
        u"\u017Fept", u"\u212Aelvin",  u"jan",     u"JuNe ",     u"\u00E9t\u00E9 ",
        u"a",         u"\u4E2D\u6587", u"4/",      u"Oct",       u"dog ",
        u"GNU",       u"\n",           u"x",       u"feb\u017F", u"  ",
        u"9"};
    std::u16string out;
    while (out.size() < length) out += kPieces[rng() % std::size(kPieces)];
    return out;
}

TEST(PairScreen, VectorRoundsKeepEveryPositionThePairTestKeeps) {
    std::mt19937 rng(31);
    for (const char16_t* pattern : {kDates, u"cat|dog|eel|fox|gnu"}) {
        const Pattern re = Pattern::Compile(pattern, kIgnoreCase);
        const LiteralFacts& facts = re.program().facts;
        ASSERT_NE(facts.pair_screen, nullptr) << Printable(pattern);
        for (std::size_t length : {std::size_t(600), std::size_t(17), std::size_t(40)}) {
            const std::u16string text = MixedText(rng, length);
            auto pair_test = [&](std::size_t i) {
                return HasPair(facts.pairs.data(), text[i], text[i + 1]);
            };
            for (std::size_t from = 0; from <= text.size(); ++from) {
                // The portable level runs no screen: the pair test at every position.
                const std::size_t expected =
                    facts.pair_screen->Find(ScanLevel::kPortable, text, from, pair_test);
                for (ScanLevel level : {ScanLevel::kAvx2, ScanLevel::kAvx512}) {
                    if (level > BestScanLevel()) continue;
                    EXPECT_EQ(facts.pair_screen->Find(level, text, from, pair_test), expected)
                        << Printable(pattern) << " from " << from << " in " << Printable(text);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantello::engine::testing
