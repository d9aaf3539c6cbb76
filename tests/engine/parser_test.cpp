// Syntax: the error number and offset of every kind of bad pattern (the first fault from the left
// decides), the lenient forms that must compile, and patterns nested 100,000 levels deep.
#include "engine/syntax/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/program/compiler.h"
#include "engine/program/program.h"
#include "tests/engine/test_util.h"

namespace vantello::engine::testing {
namespace {

struct ErrorCase {
    const char16_t* pattern;
    int number;
    std::size_t offset;
};

const ErrorCase kErrors[] = {
    // 5017: syntax
    {u")", kErrSyntax, 0},
    {u"a)", kErrSyntax, 1},
    {u"a\\", kErrSyntax, 1},
    {u"(?x)", kErrSyntax, 0},
    {u"(?", kErrSyntax, 0},
    {u"a(?<b)", kErrSyntax, 1},
    {u"a{2,1}", kErrSyntax, 1},
    {u"[a\\", kErrSyntax, 2},
    // 5018: nothing to repeat
    {u"*a", kErrUnexpectedQuantifier, 0},
    {u"a|*", kErrUnexpectedQuantifier, 2},
    {u"(*)", kErrUnexpectedQuantifier, 1},
    {u"(?:+)", kErrUnexpectedQuantifier, 3},
    {u"a**", kErrUnexpectedQuantifier, 2},
    {u"a{2}*", kErrUnexpectedQuantifier, 4},
    {u"a*??", kErrUnexpectedQuantifier, 3},
    {u"a{2}{3}", kErrUnexpectedQuantifier, 4},
    {u"^*", kErrUnexpectedQuantifier, 1},
    {u"$+", kErrUnexpectedQuantifier, 1},
    {u"\\b?", kErrUnexpectedQuantifier, 2},
    {u"\\B{2}", kErrUnexpectedQuantifier, 2},
    {u"{2}", kErrUnexpectedQuantifier, 0},
    {u"a|{1,}", kErrUnexpectedQuantifier, 2},
    {u"{2,1}", kErrUnexpectedQuantifier, 0},
    // 5019: unclosed class, offset where ']' was expected
    {u"[", kErrExpectedBracket, 1},
    {u"[abc", kErrExpectedBracket, 4},
    {u"[a-", kErrExpectedBracket, 3},
    {u"[a)", kErrExpectedBracket, 3},
    {u"[^", kErrExpectedBracket, 2},
    // A ']' right after '[' or '[^' is a member: these classes are never closed.
    {u"[]", kErrExpectedBracket, 2},
    {u"[^]", kErrExpectedBracket, 3},
    {u"a[]|b", kErrExpectedBracket, 5},
    // 5020: unclosed group, offset where ')' was expected
    {u"(a", kErrExpectedParen, 2},
    {u"((a)", kErrExpectedParen, 4},
    {u"(?:a", kErrExpectedParen, 4},
    {u"(?=a", kErrExpectedParen, 4},
    {u"(?!", kErrExpectedParen, 3},
    // 5021: bad range, offset of the range's start
    {u"[z-a]", kErrInvalidRange, 1},
    {u"x[b-a]", kErrInvalidRange, 2},
    {u"[\\w-z]", kErrInvalidRange, 1},
    {u"[a-\\d]", kErrInvalidRange, 1},
    {u"[\\x62-\\x61]", kErrInvalidRange, 1},
    // The first fault from the left decides.
    {u"(a{2,1}", kErrSyntax, 2},
    {u"(*", kErrUnexpectedQuantifier, 1},
    {u"[z-a](", kErrInvalidRange, 1},
    {u")(", kErrSyntax, 0},
    {u"a**)", kErrUnexpectedQuantifier, 2},
    {u"(a[", kErrExpectedBracket, 3},
};

class ParserErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrorTest, ReportsNumberAndOffset) {
    const ErrorCase& c = GetParam();
    try {
        Pattern::Compile(c.pattern, 0);
        ADD_FAILURE() << "compiled: " << Printable(c.pattern);
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), c.number) << Printable(c.pattern);
        EXPECT_EQ(e.offset(), c.offset) << Printable(c.pattern);
        EXPECT_EQ(std::string(e.what()), std::string(ErrorDescription(c.number)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParserErrorTest, ::testing::ValuesIn(kErrors));

TEST(Parser, LenientFormsCompileWithTheirGroupCount) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"a{", 0},
        {u"a{2,1", 0},
        {u"}", 0},
        {u"]", 0},
        {u"a{,5}", 0},
        {u"x{2}{", 0},
        {u"(?=a)*", 0},
        {u"(?!a){2,3}", 0},
        {u"\\c", 0},
        {u"[\\c]", 0},
        {u"\\x\\u\\xg", 0},
        {u"[]a]", 0},
        {u"[^]]", 0},
        {u"", 0},
        {u"|", 0},
        {u"()", 1},
        {u"(a)(?:b)(?=(c))(?!(d))", 3},
        {u"\\99", 0},
        {u"[\\99]", 0},
    };
    for (const auto& [pattern, groups] : cases) {
        try {
            EXPECT_EQ(Pattern::Compile(pattern, 0).groupCount(), groups) << Printable(pattern);
        } catch (const Error& e) {
            ADD_FAILURE() << Printable(pattern) << ": " << e.number() << " at " << e.offset();
        }
    }
}

TEST(Parser, ErrorDescriptions) {
    EXPECT_EQ(ErrorDescription(kErrOutOfMemory), "Out of Memory");
    EXPECT_EQ(ErrorDescription(kErrSyntax), "Syntax error in regular expression");
    EXPECT_EQ(ErrorDescription(kErrUnexpectedQuantifier), "Unexpected quantifier");
    EXPECT_EQ(ErrorDescription(kErrExpectedBracket), "Expected ']' in regular expression");
    EXPECT_EQ(ErrorDescription(kErrExpectedParen), "Expected ')' in regular expression");
    EXPECT_EQ(ErrorDescription(kErrInvalidRange), "Invalid range in character set");
    EXPECT_NE(ErrorDescription(kErrTooComplex).find("too complex"), std::string_view::npos);
    EXPECT_TRUE(ErrorDescription(1234).empty());
    EXPECT_EQ(Error(kErrSyntax).offset(), Error::kNoOffset);
}

// Depth never reaches the machine stack: parse, compile, match and destruction all use explicit
// stacks. (Run under ASan too, where frames are larger.)
std::u16string Nested(const std::u16string& open, const std::u16string& inner,
                      const std::u16string& close, int depth) {
    std::u16string p;
    for (int i = 0; i < depth; ++i) p += open;
    p += inner;
    for (int i = 0; i < depth; ++i) p += close;
    return p;
}

TEST(Parser, HundredThousandNestedGroupsCompileAndMatch) {
    constexpr int kDepth = 100000;
    const Pattern groups = Pattern::Compile(Nested(u"(", u"a", u")", kDepth), 0);
    ASSERT_EQ(groups.groupCount(), kDepth);
    std::vector<std::int32_t> slots(2 * (kDepth + 1));
    ASSERT_TRUE(groups.Search(u"xa", 0, slots));
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[2 * kDepth], 1);
    EXPECT_EQ(slots[2 * kDepth + 1], 2);

    EXPECT_TRUE(Pattern::Compile(Nested(u"(?:", u"a", u")", kDepth), 0).Test(u"a"));
    // Lookaheads nest up to kMaxLookaheadNesting (work_bound_test.cpp goes past it).
    EXPECT_TRUE(Pattern::Compile(Nested(u"(?=", u"a", u")", kMaxLookaheadNesting), 0).Test(u"a"));
    EXPECT_FALSE(Pattern::Compile(Nested(u"(?!", u"a", u")", kMaxLookaheadNesting), 0).Test(u"b"));
    EXPECT_TRUE(Pattern::Compile(Nested(u"(?:a|", u"b", u")", kDepth), 0).Test(u"b"));
    EXPECT_TRUE(Pattern::Compile(Nested(u"(?:", u"a", u")+", kDepth), 0).Test(u"aaa"));
}

TEST(Parser, NestedLoopsThatCanMatchEmptyHaveADepthLimit) {
    // Each level can match empty, so each iteration's emptiness is checked at every level.
    EXPECT_TRUE(Pattern::Compile(Nested(u"(?:", u"a", u")*", 1000), 0).Test(u"aab"));
    const std::u16string deep = Nested(u"(?:", u"a", u")*", 100000);
    try {
        Pattern::Compile(deep, 0);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kErrSyntax);
        EXPECT_EQ(deep[e.offset()], u'*');
    }
}

TEST(Parser, UnclosedDeepNestingReportsTheEnd) {
    std::u16string p(100000, u'(');
    try {
        Pattern::Compile(p, 0);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kErrExpectedParen);
        EXPECT_EQ(e.offset(), p.size());
    }
}

// Counts are no reason to refuse a pattern: repeats too large to copy out run as counters, so
// the program stays about as long as the pattern (compiler.cpp). A fuzzer once found
// `^|d{0,33333333}a333$` spending seconds emitting copies under ASan.
TEST(Parser, HugeCountsCompileAsCountersAndAnswer) {
    struct Case {
        std::u16string_view pattern;
        std::u16string subject;
        bool found;
    };
    const Case cases[] = {
        {u"((?:a{1000}){1000}){1000}", std::u16string(999, u'a'), false},
        {u"^|d{0,33333333}a333$", u"xa333", true},
        {u"(?:ab){1048577}", u"abab", false},
        {u"(x{3000}|y){1000}", std::u16string(1000, u'y'), true},
        {u"((a){2000}b?){2000}", std::u16string(4000, u'a'), false},
        {u"a{0,4000000}", u"aaa", true},
        {u"a{4000000}", u"aaa", false},
        {u"(?:a{1,2000}){1,2000}b", std::u16string(1000, u'a'), false},
        {u"(?:a{0,65535}){0,65535}", std::u16string(1000, u'a'), true},
    };
    for (const Case& c : cases) {
        const Pattern re = Pattern::Compile(c.pattern, 0);
        EXPECT_LT(re.program().code.size(),
                  8 * c.pattern.size() + CompileOptions{}.expansion_budget)
            << Printable(c.pattern);
        EXPECT_EQ(re.Test(c.subject), c.found) << Printable(c.pattern);
    }
    const MatchList whole =
        Pattern::Compile(u"(?:a{0,65535}){0,65535}", 0).FindAll(std::u16string(1000, u'a'), false);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole.end(0) - whole.start(0), 1000);
    EXPECT_TRUE(Pattern::Compile(u"a{1000}", 0).Test(std::u16string(1000, u'a')));
    EXPECT_FALSE(Pattern::Compile(u"a{1000}", 0).Test(std::u16string(999, u'a')));
    EXPECT_EQ(Pattern::Compile(u"(?:a{0}){5000000}b", 0).program().code.size(), 2u);
}

// Former bug (found by fuzzing): every copy of a counted repetition built its class again, and
// under IgnoreCase each build closes the set over all units with case partners, so that
// `(?:[\s\S]){1999990}` took 85 s to compile. The copies now share one set.
TEST(Parser, CopiesOfACountedRepetitionShareTheirClass) {
    const Pattern re = Pattern::Compile(u"(?:.){20000}[^a]", kIgnoreCase);
    EXPECT_EQ(re.program().classes.size(), 2u);
    EXPECT_TRUE(re.Test(std::u16string(20000, u'x') + u"b"));
    EXPECT_FALSE(re.Test(std::u16string(20000, u'x') + u"A"));
    EXPECT_FALSE(re.Test(std::u16string(19999, u'x') + u"\nbb"));
}

}  // namespace
}  // namespace vantello::engine::testing
