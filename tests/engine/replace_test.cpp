// Replacement tokens and global iteration in Replace.
#include <gtest/gtest.h>

#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

struct ReplaceCase {
    // The strings are plain pointers that end at the first U+0000, so a row cannot hold that unit
    // in its pattern, subject or replacement.
    const char16_t* pattern;
    const char16_t* subject;
    const char16_t* replacement;
    bool global;
    const char16_t* expected;
};

// A two-digit token takes both digits only if that group exists: $10 gives a0 with one group but j
// with ten, where $11 is $1 and then 1. A group that took no part gives nothing, while a number
// past the last group stays as text.
const ReplaceCase kReplaceCases[] = {
    {u"b", u"abc", u"[$&]", false, u"a[b]c"},
    {u"b", u"abcb", u"[$`|$']", true, u"a[a|cb]c[abc|]"},
    {u"b", u"abc", u"$$", false, u"a$c"},
    {u"(a)(b)?", u"ac", u"<$1$2>", false, u"<a>c"},
    {u"(a)", u"a", u"$0$00$", false, u"$0$00$"},
    {u"(a)", u"a", u"$2|$9|$x|$", false, u"$2|$9|$x|$"},
    {u"(a)", u"a", u"$10", false, u"a0"},
    {u"(a)", u"a", u"$01", false, u"a"},
    {u"(a)", u"a", u"$05", false, u"$05"},
    {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", u"abcdefghij", u"$10$1$11", false, u"jaa1"},
    {u"", u"ab", u"-", true, u"-a-b-"},
    {u"x*", u"axxb", u"-", true, u"-a--b-"},
    {u"a", u"aaa", u"b", false, u"baa"},
    {u"q", u"abc", u"z", true, u"abc"},
};

TEST(Replace, TokensAndIteration) {
    for (const ReplaceCase& c : kReplaceCases) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        EXPECT_EQ(Printable(re.Replace(c.subject, c.replacement, c.global)), Printable(c.expected))
            << Printable(c.pattern) << " / " << Printable(c.replacement);
    }
}

}  // namespace
}  // namespace vantello::engine::testing
