/*
 * Checks GUID parsing at compile time and at run time against each other, and that malformed text
 * is refused.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

using namespace com;

TEST(Guid, ParsesAndPrintsTheBracedForm) {
    // Being constexpr, this literal is parsed by the compiler; lower-case digits must give the
    // same value as upper-case ones.
    constexpr GUID fromLiteral = Guid("{7f3a84da-31a0-45fc-bb6a-390300fbc439}");
    const auto parsed = TryParseGuid("{7F3A84DA-31A0-45FC-BB6A-390300FBC439}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, fromLiteral);
    EXPECT_EQ(parsed->Data1, 0x7F3A84DAu);
    EXPECT_EQ(parsed->Data4[0], 0xBB);
    EXPECT_EQ(parsed->Data4[7], 0x39);
    EXPECT_EQ(GuidToString(fromLiteral), "{7F3A84DA-31A0-45FC-BB6A-390300FBC439}");
}

TEST(Guid, RejectsMalformedTexts) {
    // In order: empty, no braces, one digit short, a digit in place of a hyphen, a non-hex letter,
    // and no closing brace.
    for (const char* bad :
         {"", "7F3A84DA-31A0-45FC-BB6A-390300FBC439", "{7F3A84DA-31A0-45FC-BB6A-390300FBC43}",
          "{7F3A84DA031A0-45FC-BB6A-390300FBC439}", "{7F3A84DG-31A0-45FC-BB6A-390300FBC439}",
          "{7F3A84DA-31A0-45FC-BB6A-390300FBC439"})
        EXPECT_FALSE(TryParseGuid(bad)) << bad;
}
