/*
 * Turns a pattern, an optional subject and three switches into pasteable source text. Generate
 * first turns away a pattern with an unpaired surrogate, then has the pattern encoded as literals
 * and passes these to VbCode or JsCode, which place them unchanged into a fixed script. The
 * encoders return nothing for text they can't carry. For the pattern that case is ruled out
 * beforehand, and for the subject it only turns the final call into a comment. No state is kept
 * between calls.
 */
#include "support/code_snippets.h"

#include <cstdio>

namespace CodeSnippets {
namespace {

// The two surrogate ranges are adjacent and don't overlap, so a unit is a high half, a low half or
// neither, never both.
bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

std::string Hex4(char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", unsigned(unit));
    return text;
}

// Needs a non-empty `rest`, since it reads rest[0]. The two-unit line break is tested first;
// otherwise CR LF would come out as vbCr followed by vbLf. A null result tells the caller to use
// ChrW.
const char* VbName(std::u16string_view rest) {
    if (rest.substr(0, 2) == u"\r\n") return "vbCrLf";
    switch (rest[0]) {
        case u'\n':
            return "vbLf";
        case u'\r':
            return "vbCr";
        case u'\t':
            return "vbTab";
        default:
            return nullptr;
    }
}

const char* Bool(bool value, Language language) {
    return language == Language::JScript ? (value ? "true" : "false") : (value ? "True" : "False");
}

// The letters come in the fixed order g, i, m; global and multiline without ignoreCase give "gm",
// and no switch gives an empty text.
std::string Flags(const Switches& s) {
    return std::string(s.global ? "g" : "") + (s.ignoreCase ? "i" : "") + (s.multiline ? "m" : "");
}

// `pattern` and `subject` arrive as finished VB expressions, quotes included, and are inserted as
// they are. The three dialects differ in their declarations, in how the RegExp object is created
// and in the print statement; the loop below is common to them.
std::string VbCode(Language language, const std::string& pattern,
                   const std::optional<std::string>& subject, const Switches& s) {
    const bool vba = language != Language::VBScript;
    const char* print = vba ? "Debug.Print " : "WScript.Echo ";
    std::string c;
    if (language == Language::VBScript) {
        c += "' VBScript (Windows Script Host, ASP) : motif et options du test\n";
        c += "Sub Tester(texte)\n";
        c += "    Dim re, matches, m, i, n\n";
        c += "    Set re = New RegExp\n";
    } else if (language == Language::VbaLateBound) {
        c += "' VBA, liaison tardive : aucune référence à cocher\n";
        c += "Sub Tester(ByVal texte As String)\n";
        c += "    Dim re As Object, matches As Object, m As Object, i As Long, n As Long\n";
        c += "    Set re = CreateObject(\"VBScript.RegExp\")\n";
    } else {
        c += "' VBA, liaison anticipée : Outils > Références, cocher\n";
        c += "' \"Microsoft VBScript Regular Expressions 5.5\"\n";
        c += "Sub Tester(ByVal texte As String)\n";
        c += "    Dim re As RegExp, matches As MatchCollection, m As Match, i As Long, n As Long\n";
        c += "    Set re = New RegExp\n";
    }
    c += "    re.Pattern = " + pattern + "\n";
    c += std::string("    re.Global = ") + Bool(s.global, language) + "\n";
    c += std::string("    re.IgnoreCase = ") + Bool(s.ignoreCase, language) + "\n";
    c += std::string("    re.Multiline = ") + Bool(s.multiline, language) + "\n";
    c += "    Set matches = re.Execute(texte)\n";
    c += std::string("    If matches.Count = 0 Then ") + print + "\"-- rien --\"\n";
    c += "    n = 0\n";
    c += "    For Each m In matches\n";
    c += std::string("        ") + print + "\"[\" & n & \"] \" & m.Value\n";
    c += "        For i = 0 To m.SubMatches.Count - 1\n";
    c += std::string("            ") + print + "Space(10) & \"[\" & i & \"] \" & m.SubMatches(i)\n";
    c += "        Next\n";
    c += "        n = n + 1\n";
    c += "    Next\n";
    c += "End Sub\n\n";
    // An empty subject still counts as one and gives the call Tester "". Only a missing subject
    // leaves the commented line.
    c += subject ? "Tester " + *subject + "\n" : "' Tester texte\n";
    return c;
}

// Takes the pattern in two forms: `pattern` is a quoted string for the RegExp constructor, while
// `literal` is the /.../ form, shown only inside a comment of the generated script.
std::string JsCode(const std::string& pattern, const std::string& literal,
                   const std::optional<std::string>& subject, const Switches& s) {
    std::string c;
    c += "// JScript (Windows Script Host, ASP) : motif et options du test\n";
    c += "function tester(texte) {\n";
    c += "    var re = new RegExp(" + pattern + ", \"" + Flags(s) + "\");\n";
    c += "    // ou, en littéral : var re = " + literal + ";\n";
    c += "    var m, i, n = 0;\n";
    // With the global switch exec continues from lastIndex, so a loop walks through the matches.
    // Without it exec starts at the beginning each time and a `while` would never end, hence the
    // single `if`.
    if (s.global) {
        c += "    re.lastIndex = 0;\n";
        c += "    while ((m = re.exec(texte)) != null) {\n";
    } else {
        c += "    if ((m = re.exec(texte)) != null) {\n";
    }
    c += "        WScript.Echo(\"[\" + n + \"] \" + m[0]);\n";
    c += "        for (i = 1; i < m.length; i++)\n";
    // m[0] is the whole match, so groups start at m[1]. Printing i - 1 numbers the first group 0,
    // as SubMatches(0) does in the VB scripts.
    c += "            WScript.Echo(\"          [\" + (i - 1) + \"] \" + (m[i] == null ? \"\" : "
         "m[i]));\n";
    c += "        n++;\n";
    // When an empty match leaves lastIndex at its own start, the next exec would find the same
    // match again. The generated line steps one unit further so that the loop ends.
    if (s.global) c += "        if (re.lastIndex == m.index) re.lastIndex++;  // match vide\n";
    c += "    }\n";
    c += "    if (n == 0) WScript.Echo(\"-- rien --\");\n";
    c += "}\n\n";
    c += subject ? "tester(" + *subject + ");\n" : "// tester(texte);\n";
    return c;
}

}  // namespace

// A high half directly followed by a low half is skipped as one pair; any other half is reported.
// The units D83D DE00 0041 give nothing, 0041 DC00 gives 1, and D83D D83D DE00 gives 0, because
// the first high half has no low half after it.
std::optional<std::size_t> LoneSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // Steps over the low half, which would otherwise be taken for an unpaired one on the
            // next turn.
            ++i;
        } else if (IsHigh(text[i]) || IsLow(text[i])) {
            return i;
        }
    }
    return std::nullopt;
}

// Printable ASCII gathers in a quoted piece, and every other unit closes that piece and stands as
// a term of its own. The text a"b, a tab and c become "a""b" & vbTab & "c". A surrogate pair
// becomes two terms, such as ChrW(55357) & ChrW(56832).
std::optional<std::string> VbStringExpression(std::u16string_view text) {
    if (LoneSurrogate(text)) return std::nullopt;
    std::string out;
    bool open = false;  // inside a "..." piece
    // Closes a quoted piece before adding the term. `out` is empty only before the first term, so
    // the separator never leads the expression.
    const auto join = [&](const std::string& piece) {
        if (open) out += '"';
        open = false;
        if (!out.empty()) out += " & ";
        out += piece;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0x20 && u < 0x7F) {
            if (!open) {
                if (!out.empty()) out += " & ";
                out += '"';
                open = true;
            }
            out += char(u);
            if (u == '"') out += '"';
        } else if (const char* name = VbName(text.substr(i))) {
            join(name);
            // vbCrLf stood for two units, so the LF is consumed here; without this step it would
            // be written a second time as vbLf.
            if (u == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            join("ChrW(" + std::to_string(unsigned(u)) + ")");
        }
    }
    if (open) out += '"';
    // Empty text yields the two-quote literal, so the assignment or call that receives it still
    // has an operand.
    return out.empty() ? "\"\"" : out;
}

std::optional<std::string> JsStringLiteral(std::u16string_view text) {
    if (LoneSurrogate(text)) return std::nullopt;
    std::string out = "\"";
    for (const char16_t u : text) {
        switch (u) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u >= 0x20 && u < 0x7F) {
                    out += char(u);
                } else {
                    out += "\\u" + Hex4(u);
                }
        }
    }
    return out + "\"";
}

// Copies printable pattern text as it stands, so its regex syntax is kept, and rewrites only what
// a literal can't hold. The pattern a/b with the global switch alone gives /a\/b/g.
std::optional<std::string> JsRegexLiteral(std::u16string_view pattern, const Switches& switches) {
    if (LoneSurrogate(pattern)) return std::nullopt;
    // "//" would start a comment: the empty pattern is written as an empty group.
    if (pattern.empty()) return "/(?:)/" + Flags(switches);
    std::string out = "/";
    // A unit outside printable ASCII as the escape of the same unit. After a backslash the unit
    // stood for itself (an identity escape), so the backslash goes and the \uhhhh stands alone.
    const auto code = [&](char16_t u) { out += "\\u" + Hex4(u); };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t u = pattern[i];
        if (u == '\\' && i + 1 < pattern.size()) {
            const char16_t next = pattern[++i];
            if (next >= 0x20 && next < 0x7F) {
                out += '\\';
                out += char(next);
            } else {
                code(next);
            }
        } else if (u == '/') {
            out += "\\/";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else {
            code(u);
        }
    }
    return out + "/" + Flags(switches);
}

Snippet Generate(Language language, std::u16string_view pattern, std::u16string_view subject,
                 const Switches& switches) {
    // Must come before the literals are built: the calls below dereference the encoders' results,
    // which are empty for exactly this case. The note shows the unit in hexadecimal and its
    // position counted from 1.
    if (const auto at = LoneSurrogate(pattern)) {
        return {{},
                "Le motif contient une moitié de paire de substitution isolée (U+" +
                    Hex4(pattern[*at]) + ", position " + std::to_string(*at + 1) +
                    ") : aucun fichier source ne peut la porter, le code n'est pas produit."};
    }
    std::optional<std::string> shownSubject;
    // The limit counts UTF-16 units of the raw subject, before escapes lengthen it. A subject that
    // is too long, or that has an unpaired surrogate, leaves `shownSubject` empty; the code is
    // still produced, with the call as a comment.
    if (subject.size() <= kSubjectLimit)
        shownSubject =
            language == Language::JScript ? JsStringLiteral(subject) : VbStringExpression(subject);
    if (language == Language::JScript)
        return {JsCode(*JsStringLiteral(pattern), *JsRegexLiteral(pattern, switches), shownSubject,
                       switches),
                {}};
    return {VbCode(language, *VbStringExpression(pattern), shownSubject, switches), {}};
}

}  // namespace CodeSnippets
