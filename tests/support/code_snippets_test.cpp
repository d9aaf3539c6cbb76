// The code snippets: each generated literal is read back by a small reader of that language's
// literal syntax (written here, independent of the generator) and must give the pattern again.
#include "support/code_snippets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A VBScript/VBA string expression: "..." pieces ("" is a quote), vbCrLf vbLf vbCr vbTab and
// ChrW(n) joined with &.
std::u16string ReadVb(const std::string& e) {
    std::u16string out;
    std::size_t i = 0;
    // Steps over the blanks around a piece and stops at the end of the text.
    const auto skip = [&] {
        while (i < e.size() && e[i] == ' ') ++i;
    };
    // Each turn reads one piece and then wants either the end or an "&". The end is accepted only
    // right after a piece, so an empty expression or one ending in "&" is an error.
    for (;;) {
        skip();
        if (e.compare(i, 1, "\"") == 0) {
            for (++i;; ++i) {
                if (i >= e.size()) throw std::runtime_error("unclosed string");
                if (e[i] == '"') {
                    // Two quotes in a row stand for one quote within the piece; a single one
                    // closes it. So "(a)""" reads as (a)".
                    if (i + 1 < e.size() && e[i + 1] == '"') {
                        out += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Strict on purpose: characters beyond ASCII must have been written with ChrW, and
                // a raw one counts as a fault of the generator.
                if (static_cast<unsigned char>(e[i]) >= 0x80) throw std::runtime_error("non-ASCII");
                out += char16_t(e[i]);
            }
        } else if (e.compare(i, 6, "vbCrLf") == 0) {
            // This name has to be tried before vbCr, which is its beginning; otherwise "Lf" would
            // be left over where an "&" is expected.
            out += u"\r\n";
            i += 6;
        } else if (e.compare(i, 4, "vbLf") == 0) {
            out += u'\n';
            i += 4;
        } else if (e.compare(i, 4, "vbCr") == 0) {
            out += u'\r';
            i += 4;
        } else if (e.compare(i, 5, "vbTab") == 0) {
            out += u'\t';
            i += 5;
        } else if (e.compare(i, 5, "ChrW(") == 0) {
            i += 5;
            const std::size_t close = e.find(')', i);
            // One ChrW gives one UTF-16 unit from a decimal number, so an emoji takes two of them,
            // one for each surrogate.
            out += char16_t(std::stoul(e.substr(i, close - i)));
            i = close + 1;
        } else {
            throw std::runtime_error("unexpected at " + std::to_string(i) + ": " + e);
        }
        skip();
        if (i == e.size()) return out;
        if (e[i] != '&') throw std::runtime_error("expected & in " + e);
        ++i;
    }
}

// A JScript string literal "..." with \\ \" \n \r \t \uhhhh.
std::u16string ReadJs(const std::string& e) {
    if (e.size() < 2 || e.front() != '"' || e.back() != '"') throw std::runtime_error("quotes");
    std::u16string out;
    for (std::size_t i = 1; i + 1 < e.size(); ++i) {
        const char c = e[i];
        // A raw quote would end the literal early, and a raw line break is not allowed inside one,
        // so either means that the generator forgot an escape.
        if (c == '"' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x80)
            throw std::runtime_error("raw character in literal");
        if (c != '\\') {
            out += char16_t(c);
            continue;
        }
        // Also moves past the escaped character, so that an escaped quote or backslash is not
        // looked at again as a raw one.
        const char k = e[++i];
        switch (k) {
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u':
                out += char16_t(std::stoul(e.substr(i + 1, 4), nullptr, 16));
                i += 4;
                break;
            default:
                out += char16_t(k);
        }
    }
    return out;
}

// Each entry strains one part of the quoting: no text at all, quotes at either end, backslashes,
// the three kinds of line break in one text, characters beyond ASCII with a surrogate pair,
// control characters, and slashes in and out of a class.
const std::u16string kTricky[] = {
    u"",
    u"say \"hi\"",
    u"C:\\\\Temp\\\\(\\d+)\\.txt",
    u"a\r\nb\nc\rd\te",
    u"\"\"\r\n\"",
    u"caf\u00e9 \u20ac \U0001F600",
    u"\u0001\u007f\u00a0",
    u"a/b[/]\\/",
};

TEST(CodeSnippets, VbLiteralsReadBackToThePattern) {
    for (const std::u16string& pattern : kTricky) {
        const auto literal = CodeSnippets::VbStringExpression(pattern);
        ASSERT_TRUE(literal);
        EXPECT_EQ(ReadVb(*literal), pattern) << *literal;
    }
    // Pins the exact form as well, since reading back cannot: "vbCr & vbLf" would give the same
    // pattern.
    EXPECT_EQ(*CodeSnippets::VbStringExpression(u"a\r\nb"), "\"a\" & vbCrLf & \"b\"");
}

TEST(CodeSnippets, JsLiteralsReadBackToThePattern) {
    for (const std::u16string& pattern : kTricky) {
        const auto literal = CodeSnippets::JsStringLiteral(pattern);
        ASSERT_TRUE(literal);
        EXPECT_EQ(ReadJs(*literal), pattern) << *literal;
    }
}

// The regular-expression literal: its body, with "\/" read as "/" (the same character to the
// engine) and "\uhhhh" as its unit, gives the pattern again for patterns without such escapes.
TEST(CodeSnippets, JsRegexLiteralEscapesSlashesAndLineBreaks) {
    CodeSnippets::Switches s;
    s.ignoreCase = true;
    EXPECT_EQ(*CodeSnippets::JsRegexLiteral(u"a/b", s), "/a\\/b/gi");
    // An empty body would make "//", which starts a comment in JScript, so an empty group that
    // matches the same stands in for it.
    EXPECT_EQ(*CodeSnippets::JsRegexLiteral(u"", s), "/(?:)/gi");
    EXPECT_EQ(*CodeSnippets::JsRegexLiteral(u"x\ny\u00e9", {}), "/x\\u000Ay\\u00E9/g");
    EXPECT_EQ(*CodeSnippets::JsRegexLiteral(u"\\\n", {}), "/\\u000A/g");  // \ + line break
    // A slash that is already escaped is left alone; another backslash before it would change the
    // pattern.
    EXPECT_EQ(*CodeSnippets::JsRegexLiteral(u"\\/\\d", {}), "/\\/\\d/g");
}

TEST(CodeSnippets, LoneSurrogatesAreRefusedWithANote) {
    // Written in two pieces because "c" is a hexadecimal digit and would otherwise be read as part
    // of the \x escape.
    const std::u16string lone =
        u"ab\xD800"
        u"c";
    EXPECT_EQ(CodeSnippets::LoneSurrogate(lone), 2u);
    EXPECT_FALSE(CodeSnippets::LoneSurrogate(u"\U0001F600"));
    EXPECT_FALSE(CodeSnippets::VbStringExpression(lone));
    EXPECT_FALSE(CodeSnippets::JsStringLiteral(lone));
    for (auto language : {CodeSnippets::Language::VBScript, CodeSnippets::Language::JScript}) {
        const auto snippet = CodeSnippets::Generate(language, lone, u"", {});
        EXPECT_TRUE(snippet.code.empty());
        // The note counts from 1 for the reader, while LoneSurrogate counts from 0: index 2 is
        // position 3.
        EXPECT_NE(snippet.note.find("U+D800, position 3"), std::string::npos) << snippet.note;
    }
}

TEST(CodeSnippets, EachLanguageSetsTheSwitchesAndLoops) {
    CodeSnippets::Switches s;
    s.multiline = true;
    const auto vbs = CodeSnippets::Generate(CodeSnippets::Language::VBScript, u"(a)\"", u"xa\"", s);
    EXPECT_NE(vbs.code.find("Set re = New RegExp"), std::string::npos);
    EXPECT_NE(vbs.code.find("re.Pattern = \"(a)\"\"\""), std::string::npos);
    EXPECT_NE(vbs.code.find("re.Multiline = True"), std::string::npos);
    // A switch that is off is written out too, not left to the default.
    EXPECT_NE(vbs.code.find("re.IgnoreCase = False"), std::string::npos);
    EXPECT_NE(vbs.code.find("Tester \"xa\"\"\""), std::string::npos);
    EXPECT_NE(vbs.code.find("WScript.Echo Space(10)"), std::string::npos);
    const auto late = CodeSnippets::Generate(CodeSnippets::Language::VbaLateBound, u"a", u"", s);
    EXPECT_NE(late.code.find("CreateObject(\"VBScript.RegExp\")"), std::string::npos);
    EXPECT_NE(late.code.find("Debug.Print"), std::string::npos);
    const auto early = CodeSnippets::Generate(CodeSnippets::Language::VbaEarlyBound, u"a", u"", s);
    EXPECT_NE(early.code.find("Microsoft VBScript Regular Expressions 5.5"), std::string::npos);
    EXPECT_NE(early.code.find("Dim re As RegExp"), std::string::npos);
    const auto js = CodeSnippets::Generate(CodeSnippets::Language::JScript, u"a\\d", u"", s);
    // The same pattern in its two forms: inside a string the backslash is doubled, in the
    // regular-expression literal it stays single.
    EXPECT_NE(js.code.find("new RegExp(\"a\\\\d\", \"gm\")"), std::string::npos) << js.code;
    EXPECT_NE(js.code.find("/a\\d/gm"), std::string::npos);
    // One character over the limit is enough for the subject line to appear commented out, as the
    // leading apostrophe shows.
    const std::u16string long_subject(CodeSnippets::kSubjectLimit + 1, u'x');
    EXPECT_NE(CodeSnippets::Generate(CodeSnippets::Language::VBScript, u"a", long_subject, s)
                  .code.find("' Tester texte"),
              std::string::npos);
}

}  // namespace
