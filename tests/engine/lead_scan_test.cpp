// The lead scan: which literal sets get one, and that every vector level finds the same starts
// as a plain loop, from every starting position, near the text's end and with units beyond
// ASCII. The semantics table runs patterns that use it through every matcher.
#include "engine/prefilter/lead_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

TEST(LeadScan, BuiltForOneToFourLeadsOfThreeUnits) {
    const struct {
        std::vector<std::u16string> literals;
        std::size_t leads;  // 0: none
    } cases[] = {
        {{u"Holmes", u"Watson"}, 2},
        {{u"Holmes", u"Holly", u"Watson"}, 2},  // Holmes and Holly share a lead
        {{u"abc", u"bcd", u"cde", u"def"}, 4},
        {{u"abc", u"bcd", u"cde", u"def", u"efg"}, 0},  // too many
        {{u"Holmes", u"Wa"}, 0},                        // a literal too short
        {{}, 0},
    };
    for (const auto& c : cases) {
        const auto scan = LeadScan::For(c.literals);
        EXPECT_EQ(scan ? scan->count() : 0, c.leads) << c.literals.size();
    }
    const Pattern near = Pattern::Compile(u"Holmes.{0,25}Watson|Watson.{0,25}Holmes", 0);
    EXPECT_NE(near.program().facts.lead_scan, nullptr);
    const Pattern word = Pattern::Compile(u"\\w+ing", 0);
    EXPECT_EQ(word.program().facts.lead_scan, nullptr);
}

std::size_t PlainFind(std::u16string_view text, std::size_t from,
                      const std::vector<std::u16string>& leads) {
    for (std::size_t i = from; i + 3 <= text.size(); ++i)
        for (const std::u16string& lead : leads)
            if (text.substr(i, 3) == std::u16string_view(lead).substr(0, 3)) return i;
    return kNotFound;
}

TEST(LeadScan, EveryLevelFindsWhatAPlainLoopFinds) {
    const std::vector<std::vector<std::u16string>> sets = {
        {u"Hol", u"Wat"},
        {u"Hol"},
        // Beyond ASCII, the highest unit, a lead whose units repeat.
        {u"\u0428\u0435\u0440", u"\uFFFFab", u"aaa", u"Wat"},
    };
    std::mt19937 random(12);
    for (const auto& leads : sets) {
        const auto scan = LeadScan::For(leads);
        ASSERT_NE(scan, nullptr);
        std::u16string alphabet = u"HolWat .";
        for (const std::u16string& lead : leads) alphabet += lead;
        for (std::size_t length : {0, 2, 3, 33, 34, 35, 97, 130, 131, 300}) {
            std::u16string text(length, u' ');
            for (char16_t& unit : text) unit = alphabet[random() % alphabet.size()];
            for (std::size_t from = 0; from <= length; ++from) {
                const std::size_t expected = PlainFind(text, from, leads);
                for (ScanLevel level :
                     {ScanLevel::kPortable, ScanLevel::kAvx2, ScanLevel::kAvx512}) {
                    if (level > BestScanLevel()) continue;
                    EXPECT_EQ(scan->Find(level, text, from), expected)
                        << Printable(text) << " from " << from << " level " << int(level);
                }
            }
        }
    }
}

// Sparse texts: one lead (or its first unit alone) at each position of a long filler, so that
// whole blocks hold no first unit and the hit lies in any vector of a block.
TEST(LeadScan, FindsALoneLeadAtEveryPosition) {
    const auto scan = LeadScan::For({u"Hol", u"Wat"});
    ASSERT_NE(scan, nullptr);
    for (std::size_t at = 0; at + 3 <= 300; ++at) {
        for (const std::u16string_view put : {u"Wat", u"Hox"}) {
            std::u16string text(300, u'.');
            text.replace(at, 3, put);
            const std::size_t expected = put == u"Wat" ? at : kNotFound;
            for (ScanLevel level : {ScanLevel::kPortable, ScanLevel::kAvx2, ScanLevel::kAvx512}) {
                if (level > BestScanLevel()) continue;
                EXPECT_EQ(scan->Find(level, text, 0), expected) << at << " level " << int(level);
            }
        }
    }
}

}  // namespace
}  // namespace vantello::engine::testing
