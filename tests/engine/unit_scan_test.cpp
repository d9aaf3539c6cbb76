// The vectorised scans against a plain loop, around the 8-, 16- and 32-unit block edges and the
// text's end.
#include <gtest/gtest.h>

#include <string>

#include "engine/unit_scan.h"

namespace vantello::engine::testing {
namespace {

std::size_t PlainFind(std::u16string_view text, std::size_t from, std::u16string_view needle) {
    return text.find(needle, from);
}

TEST(UnitScan, AgreesWithAPlainSearchAtEveryOffset) {
    struct Row {
        std::u16string_view needle;
    };
    // Needles whose rarest units sit in the middle or repeat (the scan tests the two rarest).
    const Row rows[] = {{u"a"},      {u"ab"},          {u"abc"},         {u"aab"},
                        {u"b\u0444a"}, {u"abcabcabcab"}, {u"ab\u0444ab"}, {u"aaba"}};
    // Lengths past 64 reach the 32- and 16-position blocks of the wide scan and their tails.
    for (std::size_t length = 0; length < 72; ++length) {
        for (std::size_t at = 0; at < length; at += length < 40 ? 1 : 5) {
            std::u16string text(length, u'a');
            for (std::size_t i = 0; i < length; i += 3) text[i] = u'b';
            text[at] = u'\u0444';
            for (const Row& row : rows) {
                for (std::size_t from = 0; from <= length; ++from) {
                    EXPECT_EQ(FindUnits(text, from, row.needle), PlainFind(text, from, row.needle))
                        << length << " " << at << " " << from;
                }
            }
            for (std::size_t from = 0; from <= length; ++from) {
                EXPECT_EQ(FindUnit(text, from, u'\u0444'), text.find(u'\u0444', from));
                const char16_t set[] = {u'x', u'\u0444', u'y'};
                EXPECT_EQ(FindAnyUnit(text, from, set), text.find_first_of(u"x\u0444y", from));
            }
        }
    }
}

TEST(UnitScan, UnitsDifferingOnlyInTheHighByteAreNotConfused) {
    const std::u16string text = u"\u0141\u4100\u0041";
    EXPECT_EQ(FindUnit(text, 0, u'\u0041'), 2u);
    EXPECT_EQ(FindUnits(text + text, 1, u"\u0041\u0141"), 2u);
    EXPECT_EQ(FindUnit(text, 0, u'\u4141'), kNotFound);
}

}  // namespace
}  // namespace vantello::engine::testing
