// The "Code" tab of "Détails": a pattern and the run's switches as code to paste, for VBScript,
// VBA (late and early bound) and JScript, with a loop that prints what the result list shows
// ("[n] value", then each sub-match indented by ten blanks, "-- rien --" when nothing matched).
// Plain C++ (no Qt). The pattern becomes a string literal of each language: doubled quotes and
// vbCrLf / vbLf / vbCr / vbTab / ChrW(n) joined with & in VBScript and VBA, escapes in JScript;
// everything outside printable ASCII is written as a code, so no code page can lose it.
// Tested by tests/support/code_snippets_test.cpp (literals decoded back by readers of each syntax).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CodeSnippets {

enum class Language { VBScript, VbaLateBound, VbaEarlyBound, JScript };

struct Switches {
    bool ignoreCase = false;
    bool multiline = false;
    bool global = true;  // the tester lists every match
};

struct Snippet {
    std::string code;  // UTF-8 (French comments; the literals are ASCII); empty: see note
    std::string note;  // French, UTF-8; why there is no code, or empty
};

// The index of the first unpaired surrogate of `text`, if any: no source file can carry one, in
// any of the languages' literals, as a character of its own.
std::optional<std::size_t> LoneSurrogate(std::u16string_view text);

// `text` as a VBScript / VBA string expression ("..." pieces joined with &), or nothing when it
// holds a lone surrogate.
std::optional<std::string> VbStringExpression(std::u16string_view text);
// `text` as a JScript string literal "...", or nothing when it holds a lone surrogate.
std::optional<std::string> JsStringLiteral(std::u16string_view text);
// `pattern` as a JScript regular-expression literal /.../flags that the engine reads the same way
// (a '/' escaped, line breaks and non-ASCII characters as \uhhhh); nothing for a lone surrogate.
std::optional<std::string> JsRegexLiteral(std::u16string_view pattern, const Switches& switches);

// The code for `language`. `subject` is put in the call when it is at most kSubjectLimit units.
inline constexpr std::size_t kSubjectLimit = 1000;
Snippet Generate(Language language, std::u16string_view pattern, std::u16string_view subject,
                 const Switches& switches);

}  // namespace CodeSnippets
