// The backtracker's range scans against plain loops over the same class: every start in texts
// around the 8-unit block edges, units that a signed compare or a wrapping subtraction could
// confuse (0x8000, 0xFFFF, the units next to each range); every \b and \B edge of 64-unit
// blocks.
#include "engine/simd/range_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantello::engine::testing {
namespace {

// Texts of `length` units drawn from `alphabet` by a small linear congruential generator: the
// same texts on every run.
class TextSource {
  public:
    explicit TextSource(std::uint32_t seed) : seed_(seed) {}
    std::u16string Next(std::u16string_view alphabet, std::size_t length) {
        std::u16string text;
        for (std::size_t k = 0; k < length; ++k) {
            seed_ = seed_ * 1103515245u + 12345u;
            text += alphabet[(seed_ >> 16) % alphabet.size()];
        }
        return text;
    }

  private:
    std::uint32_t seed_;
};

// Eight texts of every length up to 39 units, around the scans' 8-unit blocks.
template <typename Check>
void ForEachText(TextSource& source, std::u16string_view alphabet, Check&& check) {
    for (std::size_t length = 0; length < 40; ++length)
        for (int round = 0; round < 8; ++round) check(source.Next(alphabet, length));
}

TEST(RangeScan, AgreesWithPlainLoopsFromEveryStart) {
    const std::vector<CharClass> sets = {
        CharClass(ClassEscapeRanges(u'w')), CharClass(ClassEscapeRanges(u's')),
        CharClass(ClassEscapeRanges(u'S')), CharClass({{u' ', u' '}}).Negated(),
        CharClass({{u'x', u'x'}}),          CharClass({{0x7FFF, 0x8001}, {0xFFFF, 0xFFFF}}),
    };
    const std::u16string alphabet = u"aZ_09 \t\n,@[`{/:\u00E9\u7FFF\u8000\u8001\u8002\uFFFE\uFFFFx";
    TextSource source(12345);
    for (const CharClass& set : sets) {
        UnitRanges ranges;
        ASSERT_TRUE(ranges.Assign(set));
        ForEachText(source, alphabet, [&](const std::u16string& text) {
            const std::size_t length = text.size();
            const char16_t* t = text.data();
            const std::size_t n = text.size();
            for (std::size_t i = 0; i <= n; ++i) {
                std::size_t end = i, in = i;
                while (end < n && set.Contains(t[end])) ++end;
                while (in < n && !set.Contains(t[in])) ++in;
                std::size_t in_or_x = i;
                while (in_or_x < n && t[in_or_x] != u'x' && !set.Contains(t[in_or_x])) ++in_or_x;
                EXPECT_EQ(ranges.SpanEnd(t, i, n), end) << length << " from " << i;
                EXPECT_EQ(ranges.Find(t, i, n), in) << length << " from " << i;
                EXPECT_EQ(ranges.FindOrUnit(t, i, n, u'x'), in_or_x) << length << " from " << i;
                EXPECT_EQ(ranges.Contains(i < n ? t[i] : u'a'), set.Contains(i < n ? t[i] : u'a'));
            }
        });
    }
    // More ranges than the vector tests take: not assigned.
    UnitRanges ranges;
    EXPECT_FALSE(ranges.Assign(CharClass(ClassEscapeRanges(u'W'))));
    EXPECT_FALSE(ranges.Assign(CharClass()));
}

// A block's \b and \B answers at once against the test of each position: blocks of 64 and the
// short last one, the unit before each block read across its edge.
TEST(RangeScan, WordEdgeBitsAgreeWithEachPosition) {
    const std::vector<CharClass> sets = {CharClass(ClassEscapeRanges(u'w')),
                                         CharClass({{u'a', u'z'}}),
                                         CharClass({{u'0', u'9'}, {u'x', u'x'}, {0x8000, 0xFFFF}}),
                                         CharClass(ClassEscapeRanges(u's'))};
    const std::u16string alphabet = u"aZ_09 \t\n,@[`{/:\u00E9\u8000\uFFFFxyz";
    TextSource source(777);
    for (const CharClass& set : sets) {
        UnitRanges ranges;
        ASSERT_TRUE(ranges.Assign(set));
        for (const std::size_t length : {std::size_t(1), std::size_t(63), std::size_t(64),
                                         std::size_t(100), std::size_t(200)}) {
            for (int round = 0; round < 8; ++round) {
                const std::u16string text = source.Next(alphabet, length);
                const char16_t* t = text.data();
                const std::size_t n = text.size();
                for (std::size_t base = 0; base < n; base += 64) {
                    for (const bool boundary : {true, false}) {
                        std::uint64_t want = 0;
                        for (std::size_t j = base; j < n && j < base + 64; ++j) {
                            const bool before = j > 0 && IsWordUnit(t[j - 1]);
                            if ((IsWordUnit(t[j]) != before) == boundary && set.Contains(t[j]))
                                want |= std::uint64_t(1) << (j - base);
                        }
                        EXPECT_EQ(ranges.WordEdgeBits(t, base, n, boundary), want)
                            << length << " base " << base << " boundary " << boundary;
                    }
                }
            }
        }
    }
}

// A lazy loop's exit scan against a plain loop: the first unit outside the body, or of the
// continuation's first units and followed by a second unit (or by the end), from every start,
// with the stop test given as the units that stop the body and as the body's own units, eight
// and (with AVX2) sixteen units per step.
TEST(RangeScan, LazyExitAgreesWithAPlainLoop) {
    const struct {
        CharClass body, starts, second;
    } loops[] = {
        {CharClass({{u'\n', u'\n'}, {u'\r', u'\r'}}).Negated(), CharClass({{u' ', u' '}}),
         CharClass({{u'{', u'{'}})},
        {CharClass({{u']', u']'}}).Negated(), CharClass({{u']', u']'}}), CharClass({{u':', u':'}})},
        {CharClass({{u'a', u'z'}, {u' ', u' '}}), CharClass({{u' ', u' '}, {u'9', u'9'}}),
         CharClass({{u'0', u'9'}, {u'{', u'{'}})},
    };
    // U+0000: a unit the vector rows past a set's own must not take for one of it.
    const std::u16string alphabet = std::u16string(u"ab {{{\n]:: 9x\uFFFF") + u'\0';
    TextSource source(99);
    for (const auto& loop : loops) {
        // Per level: the stop test as the units that stop the body, and as the body's own.
        std::vector<std::pair<LazyExitScan, LazyExitScan>> scans;
        for (ScanLevel level : {ScanLevel::kSse2, BestScanLevel()}) {
            auto& [stops, body] = scans.emplace_back();
            ASSERT_TRUE(stops.Assign(loop.body.Negated(), false, loop.starts, loop.second, level));
            ASSERT_TRUE(body.Assign(loop.body, true, loop.starts, loop.second, level));
        }
        ForEachText(source, alphabet, [&](const std::u16string& text) {
            const std::size_t length = text.size();
            const char16_t* t = text.data();
            const std::size_t n = text.size();
            for (std::size_t i = 0; i <= n; ++i) {
                std::size_t exit = i;
                while (exit < n && loop.body.Contains(t[exit]) &&
                       !(loop.starts.Contains(t[exit]) &&
                         (exit + 1 == n || loop.second.Contains(t[exit + 1]))))
                    ++exit;
                for (std::size_t level = 0; level < scans.size(); ++level) {
                    EXPECT_EQ(scans[level].first.Find(t, i, n), exit)
                        << length << " from " << i << " level " << level;
                    EXPECT_EQ(scans[level].second.Find(t, i, n), exit)
                        << length << " from " << i << " level " << level << " (body's units)";
                }
            }
        });
    }
}

}  // namespace
}  // namespace vantello::engine::testing
