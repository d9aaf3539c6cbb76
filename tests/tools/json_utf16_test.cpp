// JSON strings that carry UTF-16 exactly: the reversible marking that lets the JSON library read
// lone surrogates, the writer of answer strings, and round trips through both.
#include "tools/match/json_utf16.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/match/json_writer.h"

namespace {

using namespace vantello::tools;

// What json::WriteString writes for `text`.
std::string Written(std::u16string_view text) {
    std::string bytes;
    Output out(bytes);
    json::WriteString(out, text);
    out.Flush();
    return bytes;
}

struct DecodeCase {
    const char* json;  // one JSON string literal
    std::u16string expected;
};

TEST(JsonUtf16, DecodesStringLiteralsExactly) {
    const DecodeCase cases[] = {
        {R"("plain")", u"plain"},
        {R"("\ud800")", u"\xD800"},
        {R"("\uDC00\ud800")", u"\xDC00\xD800"},
        {R"("a\udbffb")",
         u"a\xDBFF"
         u"b"},
        {R"("\ud83d\ude00")", u"\U0001F600"},              // a pair stays a pair
        {R"("\ud83d\ud83d\ude00")", u"\xD83D\U0001F600"},  // lone high, then a pair
        {R"("\ude00\ud83d")", u"\xDE00\xD83D"},            // reversed pair: two lone ones
        {"\"\xEF\xB7\x90\"", u"\xFDD0"},                   // the marker itself, raw
        {R"("\ufdd0\uFDD0")", u"\xFDD0\xFDD0"},            // and escaped
        {R"("\\ud800")", u"\\ud800"},                      // an escaped backslash: plain text
        {R"("\"\ud800\"")", u"\"\xD800\""},
        {R"("\u0000\n")", std::u16string(u"\0\n", 2)},
        {"\"\xC3\xA9\\u00e9\"", u"\u00E9\u00E9"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.json);
        const nlohmann::json parsed = nlohmann::json::parse(ProtectLoneSurrogates(c.json));
        const auto text = UnmarkedUtf16(parsed.get<std::string>());
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.expected);
    }
}

TEST(JsonUtf16, LeavesTextOutsideStringsAlone) {
    const std::string json = R"({"a\ud800":[1,true,null],"b":"\ud800"})";
    const std::string protectedJson = ProtectLoneSurrogates(json);
    EXPECT_EQ(protectedJson, R"({"a\ufdd0\ue000":[1,true,null],"b":"\ufdd0\ue000"})");
    EXPECT_EQ(ProtectLoneSurrogates("{bad \\ud800"), "{bad \\ud800") << "not in a string";
}

TEST(JsonUtf16, EncodesUtf16Exactly) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"plain", R"("plain")"},
        {u"\xD800", R"("\ud800")"},
        {u"a\xDFFF"
         u"b",
         R"("a\udfffb")"},
        {u"\xDC00\xD800", R"("\udc00\ud800")"},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {u"\xFDD0", "\"\xEF\xB7\x90\""},
        {u"\xFDD0\xD800\xFDD0", "\"\xEF\xB7\x90\\ud800\xEF\xB7\x90\""},
        {u"\"\\\n", R"("\"\\\n")"},
        {std::u16string(u"\0\x1F\t\r\b\f", 6), R"("\u0000\u001f\t\r\b\f")"},
        {u"caf\u00E9", "\"caf\xC3\xA9\""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(Written(text), expected);
    }
}

TEST(JsonUtf16, RoundTripsEverySurrogateUnit) {
    for (char16_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
        const std::u16string text = {u'x', unit, u'y'};
        const std::string json = Written(text);
        const auto back =
            UnmarkedUtf16(nlohmann::json::parse(ProtectLoneSurrogates(json)).get<std::string>());
        ASSERT_TRUE(back) << json;
        ASSERT_EQ(*back, text) << json;
    }
}

TEST(JsonUtf16, BrokenMarksAreRefused) {
    EXPECT_FALSE(UnmarkedUtf16("\xEF\xB7\x90"));  // a mark at the end
    EXPECT_FALSE(
        UnmarkedUtf16("\xEF\xB7\x90"
                      "a"));              // a mark before an ordinary unit
    EXPECT_FALSE(UnmarkedUtf16("\xff"));  // not UTF-8
}

}  // namespace
