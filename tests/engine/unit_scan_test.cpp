// The vectorised scans at every instruction-set level this CPU has, against plain searches:
// short texts around the 8-, 16- and 32-unit block edges and the text's end; long texts at
// every 2-byte alignment within a 64-byte line (the wide scans align their main loop and end
// in a masked or overlapping block); units that a zero-filled lane or a signed compare could
// confuse; texts that end where their heap block ends, for AddressSanitizer builds.
#include "engine/simd/unit_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vantello::engine::testing {
namespace {

std::vector<ScanLevel> Levels() {
    std::vector<ScanLevel> levels;
    for (ScanLevel level :
         {ScanLevel::kPortable, ScanLevel::kSse2, ScanLevel::kAvx2, ScanLevel::kAvx512})
        if (level <= BestScanLevel()) levels.push_back(level);
    return levels;
}

std::size_t PlainFind(std::u16string_view text, std::size_t from, std::u16string_view needle) {
    return text.find(needle, from);
}

TEST(UnitScan, AgreesWithAPlainSearchAtEveryOffset) {
    struct Row {
        std::u16string_view needle;
    };
    // Needles whose rarest units sit in the middle or repeat (the scan tests the two rarest).
    const Row rows[] = {{u"a"},        {u"ab"},          {u"abc"},        {u"aab"},
                        {u"b\u0444a"}, {u"abcabcabcab"}, {u"ab\u0444ab"}, {u"aaba"}};
    for (const ScanLevel level : Levels()) {
        // Lengths past 64 reach the 32- and 16-position blocks of the wide scans and their tails.
        for (std::size_t length = 0; length < 72; ++length) {
            for (std::size_t at = 0; at < length; at += length < 40 ? 1 : 5) {
                std::u16string text(length, u'a');
                for (std::size_t i = 0; i < length; i += 3) text[i] = u'b';
                text[at] = u'\u0444';
                for (const Row& row : rows) {
                    for (std::size_t from = 0; from <= length; ++from) {
                        EXPECT_EQ(FindUnits(level, text, from, row.needle),
                                  PlainFind(text, from, row.needle))
                            << int(level) << " " << length << " " << at << " " << from;
                    }
                }
                for (std::size_t from = 0; from <= length; ++from) {
                    const char16_t unit[] = {u'\u0444'};
                    EXPECT_EQ(FindAnyUnit(level, text, from, unit), text.find(u'\u0444', from));
                    const char16_t set[] = {u'x', u'\u0444', u'y'};
                    EXPECT_EQ(FindAnyUnit(level, text, from, set),
                              text.find_first_of(u"x\u0444y", from));
                }
            }
        }
    }
}

// A small deterministic generator, so that failures reproduce.
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Texts long enough for the aligned main loops (128 positions per step with AVX-512), seen
// through every shift within a 64-byte line, so that the unaligned first block, the aligned
// loop and the masked or overlapping last block all take every length. The text is a common
// letter sprinkled with the needle's own units (candidates that fail the full comparison,
// several in one block); a copy of the needle with one unit changed is planted, then the
// needle itself at each position in turn, and another copy right after the text's end, which
// no scan may see.
TEST(UnitScan, EveryLevelAgreesOnLongTextsAtEveryAlignment) {
    const std::u16string_view needles[] = {
        u"zq",
        u"Sherlock Holmes",
        u"\u0428\u0435\u0440\u043B\u043E\u043A \u0425\u043E\u043B\u043C\u0441",
        std::u16string_view(u"\0x\0", 3),  // unit 0 is what masked-off lanes read as
        std::u16string_view(u"\0\0", 2),
        u"a\uFFFF\u8000b",                     // units a signed comparison would order wrongly
        u"0123456789abcdefghijklmnopqrstuv",   // 32 units: a needle that fills one vector
        u"0123456789abcdefghijklmnopqrstuvw",  // 33: compared by memcmp
        u"the quick brown fox jumps over the lazy dog",
    };
    constexpr std::size_t kLength = 423;
    for (const ScanLevel level : Levels()) {
        for (const std::u16string_view needle : needles) {
            const std::size_t m = needle.size();
            for (std::size_t shift = 0; shift < 32; ++shift) {
                Lcg rng{std::uint32_t(shift * 7919 + m)};
                std::u16string buffer(shift + kLength, u'e');
                for (char16_t& unit : buffer)
                    if (rng.Next() % 6 == 0) unit = needle[rng.Next() % m];
                buffer += needle;
                for (std::size_t at = 0; at + m <= kLength; at += 11) {
                    std::u16string planted = buffer;
                    const std::size_t decoy = shift + (at * 7) % (kLength - m);
                    planted.replace(decoy, m, needle);
                    planted[decoy + rng.Next() % m] = u'e';
                    planted.replace(shift + at, m, needle);
                    const std::u16string_view text =
                        std::u16string_view(planted).substr(shift, kLength);
                    for (const std::size_t from : {std::size_t(0), at / 2, at - 32, at - 31, at,
                                                   at + 1, kLength - 40, kLength}) {
                        if (from > kLength) continue;
                        EXPECT_EQ(FindUnits(level, text, from, needle),
                                  PlainFind(text, from, needle))
                            << int(level) << " needle " << m << " shift " << shift << " at " << at
                            << " from " << from;
                    }
                }
            }
        }
    }
}

// The same for one to four units, including unit 0 and units with the top bit set: a text of
// none of the set's units but one, and the whole set right after the text's end.
TEST(UnitScan, EveryLevelFindsAnyOfUpToFourUnitsAtEveryAlignment) {
    const std::u16string_view sets[] = {
        u"q", std::u16string_view(u"\0", 1), u"\r\n", u"\uFFFF\u8000\u7FFF", u"\u0428\u0448xy",
    };
    constexpr std::size_t kLength = 300;
    for (const ScanLevel level : Levels()) {
        for (const std::u16string_view set : sets) {
            const std::span<const char16_t> units(set.data(), set.size());
            for (std::size_t shift = 0; shift < 32; ++shift) {
                for (std::size_t at = 0; at <= kLength;
                     at += at < 40 || at > kLength - 40 ? 1 : 7) {
                    std::u16string buffer(shift + kLength, u'e');
                    if (at < kLength) buffer[shift + at] = set[at % set.size()];
                    buffer += set;
                    const std::u16string_view text =
                        std::u16string_view(buffer).substr(shift, kLength);
                    for (const std::size_t from : {std::size_t(0), at / 2, at, at + 1}) {
                        if (from > kLength) continue;
                        EXPECT_EQ(FindAnyUnit(level, text, from, units),
                                  text.find_first_of(set, from))
                            << int(level) << " set " << set.size() << " shift " << shift << " at "
                            << at << " from " << from;
                    }
                }
            }
        }
    }
}

// Texts that end exactly where their heap block ends, so that an AddressSanitizer build reports
// any load past the text's end, even one whose lanes the scan would ignore.
TEST(UnitScan, NoLevelReadsPastTheTextsEnd) {
    const std::u16string_view needles[] = {u"zq", u"Sherlock Holmes",
                                           u"0123456789abcdefghijklmnopqrstuvw"};
    const char16_t set[] = {u'q', u'z', u'\r'};
    for (const ScanLevel level : Levels()) {
        for (std::size_t length = 0; length < 300; length += length < 70 ? 1 : 13) {
            const std::unique_ptr<char16_t[]> block(new char16_t[length]);
            for (std::size_t i = 0; i < length; ++i) block[i] = u"eSzq"[i % 7 == 0 ? 1 + i % 3 : 0];
            const std::u16string_view text(block.get(), length);
            for (const std::size_t from :
                 {std::size_t(0), length / 2, length > 0 ? length - 1 : 0}) {
                for (const std::u16string_view needle : needles)
                    EXPECT_EQ(FindUnits(level, text, from, needle), PlainFind(text, from, needle))
                        << int(level) << " " << length << " " << from;
                EXPECT_EQ(FindAnyUnit(level, text, from, set), text.find_first_of(u"qz\r", from))
                    << int(level) << " " << length << " " << from;
            }
        }
    }
}

// A needle of unit choices from one string per position (its units, 1 to 4).
std::vector<UnitChoice> Choices(std::initializer_list<std::u16string_view> positions) {
    std::vector<UnitChoice> needle;
    for (const std::u16string_view units : positions) {
        UnitChoice choice;
        for (const char16_t u : units) choice.units[choice.count++] = u;
        needle.push_back(choice);
    }
    return needle;
}

std::size_t NaiveFindChoices(std::u16string_view text, std::size_t from,
                             const std::vector<UnitChoice>& needle) {
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; all && k < needle.size(); ++k) all = needle[k].Accepts(text[i + k]);
        if (all) return i;
    }
    return kNotFound;
}

// The packed-pair search against a naive one on random texts over an alphabet of the needles'
// units, their near misses (a unit one bit away from a case pair: @ and `, the Kelvin sign, long
// s) and filler, seen through every shift within a 64-byte line, from every start; a copy of
// the needle right after the text's end, which no scan may see. Needles: ASCII and Cyrillic
// case pairs (one or-and-compare), Greek sigma's three forms and iota's four (several tests),
// a pair that differs in more than one bit, one position, and a repeated rare position.
TEST(ChoiceFinder, EveryLevelAgreesWithANaiveSearchAtEveryAlignment) {
    const std::vector<UnitChoice> needles[] = {
        Choices({u"sS", u"hH", u"eE", u"rR", u"lL", u"oO", u"cC", u"kK"}),
        Choices({u"\u0448\u0428", u"\u0435\u0415", u"\u0440\u0420", u"\u043B\u041B"}),
        Choices({u"\u03C3\u03C2\u03A3", u"a", u"\u03C3\u03C2\u03A3"}),
        Choices({u"x", u"\u03B9\u0345\u1FBE\u0399", u"\u00E9\u00C9"}),
        Choices({u"q\u0444", u"z"}),
        Choices({u"kK"}),
        Choices({u"zZ", u"e", u"zZ", u"e"}),
    };
    const std::u16string_view alphabet =
        u"sShHeErRlLoOcCkK\u212A\u017F@`\u0448\u0428\u0435\u0415\u0440\u0420\u043B\u041B"
        u"\u03C3\u03C2\u03A3\u03B9\u0345\u1FBE\u0399\u00E9\u00C9xaq\u0444zZ \uFFFF";
    constexpr std::size_t kLength = 200;
    for (const ScanLevel level : Levels()) {
        for (const std::vector<UnitChoice>& needle : needles) {
            const ChoiceFinder finder(needle);
            for (std::size_t shift = 0; shift < 32; ++shift) {
                Lcg rng{std::uint32_t(shift * 131 + needle.size())};
                std::u16string buffer(shift + kLength, u' ');
                for (char16_t& unit : buffer) unit = alphabet[rng.Next() % alphabet.size()];
                // A few whole occurrences in random cases, so that hits are not all at the end.
                for (int copies = 0; copies < 3; ++copies) {
                    const std::size_t at = shift + rng.Next() % (kLength - needle.size());
                    for (std::size_t k = 0; k < needle.size(); ++k)
                        buffer[at + k] = needle[k].units[rng.Next() % needle[k].count];
                }
                for (const UnitChoice& c : needle) buffer += c.units[0];
                for (std::size_t length : {kLength, std::size_t(13), std::size_t(5)}) {
                    std::u16string copy = buffer;
                    // The needle right after a short text's end, too.
                    for (std::size_t k = 0; k < needle.size(); ++k)
                        copy[shift + length + k] = needle[k].units[0];
                    const std::u16string_view text =
                        std::u16string_view(copy).substr(shift, length);
                    for (std::size_t from = 0; from <= length; ++from)
                        EXPECT_EQ(finder.Find(level, text, from),
                                  NaiveFindChoices(text, from, needle))
                            << int(level) << " needle " << needle.size() << " shift " << shift
                            << " length " << length << " from " << from;
                }
            }
        }
    }
}

TEST(ChoiceFinder, TestsTheRarestPositionsFirstAndEndsAtTheTextsEnd) {
    // "sherlock" in any case: k and c are the rarest of its letters.
    const std::vector<UnitChoice> needle =
        Choices({u"sS", u"hH", u"eE", u"rR", u"lL", u"oO", u"cC", u"kK"});
    const ChoiceFinder finder(needle);
    EXPECT_EQ(finder.first_position(), 7u);
    EXPECT_EQ(finder.second_position(), 6u);
    for (const ScanLevel level : Levels()) {
        // A text that ends where its heap block ends, the match in its last units.
        for (std::size_t length = 8; length < 70; ++length) {
            const std::unique_ptr<char16_t[]> block(new char16_t[length]);
            for (std::size_t i = 0; i < length; ++i) block[i] = u'k';
            const char16_t tail[] = u"sHERLocK";
            for (std::size_t k = 0; k < 8; ++k) block[length - 8 + k] = tail[k];
            const std::u16string_view text(block.get(), length);
            EXPECT_EQ(finder.Find(level, text, 0), length - 8) << int(level) << " " << length;
            EXPECT_EQ(finder.Find(level, text, length - 7), kNotFound);
        }
    }
}

TEST(UnitScan, UnitsDifferingOnlyInTheHighByteAreNotConfused) {
    const std::u16string text = u"\u0141\u4100\u0041";
    const char16_t low[] = {u'\u0041'}, mixed[] = {u'\u4141'};
    EXPECT_EQ(FindAnyUnit(text, 0, low), 2u);
    EXPECT_EQ(FindUnits(text + text, 1, u"\u0041\u0141"), 2u);
    EXPECT_EQ(FindAnyUnit(text, 0, mixed), kNotFound);
}

}  // namespace
}  // namespace vantello::engine::testing
