// The IgnoreCase mapping of the flavour (engine/syntax/canonicalize.h, from the generated case
// table): a code unit's full uppercase mapping when that is one unit, except that a non-ASCII unit
// never maps to an ASCII one; and the equivalents that follow from sharing a canonical form.
#include "engine/syntax/canonicalize.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantello::engine::testing {
namespace {

struct CanonicalCase {
    char16_t unit;
    char16_t canonical;
    const char* why;
};

TEST(Canonicalize, TakesTheOneUnitUppercaseOfEachUnit) {
    const CanonicalCase cases[] = {
        {u'a', u'A', "ASCII letter"},
        {u'A', u'A', "a capital is its own form"},
        {u'1', u'1', "no case"},
        {0x00E9, 0x00C9, "e acute"},
        {0x00FF, 0x0178, "y diaeresis: its capital lies outside Latin-1"},
        {0x00B5, 0x039C, "micro sign: Greek capital mu"},
        {0x03C2, 0x03A3, "final sigma"},
        {0x0101, 0x0100, "a pair of the stride-2 rows"},
        {0x10D0, 0x1C90, "Georgian mkhedruli: its Mtavruli capital"},
        {0x1C80, 0x0412, "Cyrillic small rounded ve: capital ve"},
        {0xFF41, 0xFF21, "fullwidth a"},
        {0x00DF, 0x00DF, "sharp s: uppercase SS is two units"},
        {0x0149, 0x0149, "n preceded by apostrophe: uppercase is two units"},
        {0x1F80, 0x1F80,
         "alpha with psili and ypogegrammeni: the full uppercase is two units, "
         "though the simple one (U+1F88) is one"},
        {0x1FB3, 0x1FB3, "alpha with ypogegrammeni: the same rule (simple uppercase U+1FBC)"},
        {0x017F, 0x017F, "long s: its uppercase is ASCII S"},
        {0x0131, 0x0131, "dotless i: its uppercase is ASCII I"},
        {0x212A, 0x212A, "Kelvin sign: a capital; its lowercase is k, which maps to K"},
        {0xD801, 0xD801, "a lone surrogate"},
    };
    for (const CanonicalCase& c : cases)
        EXPECT_EQ(int(Canonicalize(c.unit)), int(c.canonical)) << c.why;
}

TEST(Canonicalize, EquivalentsAreTheOtherUnitsOfTheSameForm) {
    const struct {
        char16_t unit;
        std::vector<char16_t> equivalents;
    } cases[] = {
        {u'a', {u'A'}},
        {u'K', {u'k'}},  // not the Kelvin sign, whose form is itself
        {0x00B5, {0x039C, 0x03BC}},
        {0x03C3, {0x03A3, 0x03C2}},
        {0x0412, {0x0432, 0x1C80}},
        {0x00DF, {}},
        {0x1F80, {}},
    };
    for (const auto& c : cases) {
        const auto equivalents = CaseEquivalents(c.unit);
        EXPECT_EQ(std::vector<char16_t>(equivalents.begin(), equivalents.end()), c.equivalents)
            << "U+" << std::hex << int(c.unit);
    }
}

}  // namespace
}  // namespace vantello::engine::testing
