// The window filter: which programs get one (short matches that must hold a literal past their
// first unit, its positions a unit or a few), the literals and offsets it looks for, and its
// verdicts at the window's edges.
// The semantics table runs the automatic search, which uses it, against the forced matchers,
// which do not.
#include "engine/prefilter/window_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/pattern.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

// A literal's positions: a unit alone, or its units in brackets.
std::string LiteralOf(const WindowFilter::Required& r) {
    std::string out;
    for (const UnitChoice& choice : r.literal) {
        const std::string units = Printable(std::u16string_view(choice.units, choice.count));
        out += choice.count == 1 ? units : "[" + units + "]";
    }
    return out;
}

// "max:literal@offset,literal@offset" or "none".
std::string FilterOf(std::u16string_view pattern, unsigned flags = 0) {
    const Pattern re = Pattern::Compile(pattern, flags);
    const WindowFilter* filter = re.program().window_filter.get();
    if (!filter) return "none";
    std::string out = std::to_string(filter->max_length()) + ":";
    for (const WindowFilter::Required& r : filter->required())
        out += LiteralOf(r) + "@" + std::to_string(r.min_offset) + ",";
    out.pop_back();
    return out;
}

TEST(WindowFilter, ShortMatchesWithALiteralPastTheirStart) {
    const struct {
        const char16_t* pattern;
        unsigned flags;
        const char* expected;
    } cases[] = {
        {u"Holmes.{0,25}Watson|Watson.{0,25}Holmes", 0, "37:Watson@6,Holmes@6"},
        {u"ab.{0,3}cd", 0, "7:cd@2"},
        {u"a(bc|de)", 0, "3:bc@1,de@1"},
        {u"(?:x|yz)abc", 0, "5:abc@1"},
        {u"[a-z]{2,4}XYZ\\b", 0, "7:XYZ@2"},
        // Positions that accept a few units: small classes, case-insensitive units.
        {u"[\"'][^\"']{0,30}[?!.][\"']", 0, "33:[!.?][\"']@1"},
        {u"ab.{0,3}cd", kIgnoreCase, "7:[Cc][Dd]@2"},
        {u"a.{0,3}[a-d]z", 0, "6:[abcd]z@1"},
        // A path that avoids every literal: a branch without one, a literal at the start only,
        // a literal that may come first.
        {u"a(bc|d)", 0, "none"},
        {u"abc", 0, "none"},
        {u"x?abc", 0, "none"},
        // Unbounded matches, windows past the limit, constructs the analysis does not follow.
        {u"ab.*cd", 0, "none"},
        {u"ab.{0,300}cd", 0, "none"},
        {u"(a)b.{0,3}\\1cd", 0, "none"},
        {u"ab(?=x).{0,3}cd", 0, "none"},
        // A position with more than four units ends a literal.
        {u"a.{0,3}[a-e]z", 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterOf(c.pattern, c.flags), c.expected) << Printable(c.pattern);
}

TEST(WindowFilter, RejectsOnlyStartsWhoseWindowLacksTheLiteral) {
    const Pattern re = Pattern::Compile(u"ab.{0,3}cd", 0);
    const WindowFilter& filter = *re.program().window_filter;
    const struct {
        const char16_t* text;
        std::size_t start;
        bool allowed;
    } cases[] = {
        {u"ab123cd", 0, true},    // the literal ends at the window's end
        {u"ab1234cd", 0, false},  // one unit past it
        {u"abcd", 0, true},       // at its least offset
        {u"acd", 0, false},       // before it
        {u"xxab1cd", 2, true},    // the window starts at the candidate
        {u"ab1c", 0, false},      // the text ends inside the literal
        {u"cdab", 2, false},      // an occurrence before the candidate does not count
    };
    for (const auto& c : cases)
        for (ScanLevel level : {ScanLevel::kPortable, ScanLevel::kAvx512})
            EXPECT_EQ(filter.Allows(level, c.text, c.start), c.allowed)
                << Printable(c.text) << " @" << c.start << " level " << int(level);
}

TEST(WindowFilter, PositionsWithSeveralUnitsAcceptEachOfThem) {
    const Pattern re = Pattern::Compile(u"[\"'][^\"']{0,5}[?!.][\"']", 0);
    const WindowFilter& filter = *re.program().window_filter;
    const struct {
        const char16_t* text;
        bool allowed;
    } cases[] = {
        {u"\"ab?'", true},
        {u"\"ab!\"", true},
        {u"'.'", true},
        {u"\"ab,'", false},
        {u"\"ab.x'", false},
        {u"\"ab'.", false},
        // The literal ends at the window's end, then one unit past it.
        {u"\"abcde.'", true},
        {u"\"abcdef.'", false},
    };
    for (const auto& c : cases)
        for (ScanLevel level : {ScanLevel::kPortable, ScanLevel::kAvx512})
            EXPECT_EQ(filter.Allows(level, c.text, 0), c.allowed)
                << Printable(c.text) << " level " << int(level);
}

// Windows longer than a vector of starts, occurrences at every offset, decoys that share the
// literal's first unit or first two units, in one case and in any: every level gives the plain
// loop's answer.
TEST(WindowFilter, EveryLevelAgreesOnLongWindows) {
    for (const unsigned flags : {0u, unsigned(kIgnoreCase)}) {
        const Pattern re = Pattern::Compile(u"ab.{0,70}cde", flags);
        const WindowFilter& filter = *re.program().window_filter;
        const std::u16string literal = flags ? u"CdE" : u"cde";
        for (std::size_t offset = 2; offset < 80; ++offset) {
            for (const std::u16string decoy : {u"", u"c", u"cd", u"cdx", u"C", u"Cd"}) {
                std::u16string text = u"ab" + std::u16string(offset - 2, u'.');
                text += decoy + u".." + literal;
                for (std::size_t cut : {text.size(), text.size() - 1}) {
                    const std::u16string_view view(text.data(), cut);
                    const bool expected = filter.Allows(ScanLevel::kPortable, view, 0);
                    EXPECT_EQ(expected, offset + decoy.size() + 5 <= 75 && cut == text.size())
                        << offset << " " << Printable(decoy.c_str()) << " flags " << flags;
                    EXPECT_EQ(filter.Allows(ScanLevel::kAvx512, view, 0), expected)
                        << offset << " " << Printable(decoy.c_str()) << " cut " << cut;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantello::engine::testing
