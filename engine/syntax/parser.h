// Parser: pattern text (UTF-16) -> syntax tree. Implements the flavour's grammar (ES3 with the
// Annex B leniency) and raises its syntax errors with the offset of the first fault from the left.
// Tested by tests/engine/parser_test.cpp and semantics_test.cpp.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/syntax/syntax_tree.h"

namespace vantello::engine {

struct ParsedPattern {
    NodePtr root;
    std::uint32_t group_count = 0;
    bool has_backrefs = false;
    bool has_lookahead = false;
};

// Lookaheads nested deeper than this fail with Error(kErrSyntax) at the '(' that goes too deep:
// each level keeps the captures of the levels inside it, so memory and time would grow with the
// square of the depth (as for kMaxNullableLoopNesting).
inline constexpr std::uint32_t kMaxLookaheadNesting = 1000;

// What the parser read in a way a reader used to another flavour may not expect, or the construct
// it met at an error. Only collected when asked for (the analysis in engine/analysis); the search
// never asks. Spans are [begin, end) in code units.
enum class ParseNoteKind : std::uint8_t {
    kNonCapturingGroup,     // (?: ) from '(' to ')' (it leaves no node of its own)
    kIdentityEscape,        // a backslash before a letter that is no escape here: `unit` itself
    kIncompleteHexEscape,   // \x or \u without enough hex digits: the letter itself
    kControlWithoutLetter,  // \c not followed by a letter: the letter c
    kBraceLiteral,          // a '{' that starts no quantifier: the literal character
    kBraceWithoutMinimum,   // {,n}: read as literal text, from '{' to '}'
    kOctalEscape,           // \1..\7 outside a class with fewer groups open: an octal value
    kDigitEscape,           // \8 or \9 with fewer groups open: the digit itself
    kBackRefThenDigit,      // \nm read as backreference n followed by the digit m
    kBracketFirstInClass,   // ']' right after '[' or '[^': a member
    kBackspaceInClass,      // \b inside a class: U+0008
    kQuantifiedLookahead,   // a quantifier on (?= ) or (?! ): accepted
    // At an error (the parse then throws):
    kPossessiveQuantifier,  // a '+' after a quantifier
    kQuantifiedAssertion,   // a quantifier after ^ $ \b \B
    kNamedGroup,            // (?<name> (?P<name> (?'name'
    kLookbehind,            // (?<= (?<!
    kInlineFlags,           // (?i) (?m: (?-s) ...
    kAtomicGroup,           // (?>
    kOtherGroupSyntax,      // any other (?x
};

struct ParseNote {
    ParseNoteKind kind;
    std::uint32_t begin, end;
    char16_t unit = 0;  // kIdentityEscape: the letter
};

// Throws Error(5017..5021, offset). Uses no recursion: nesting depth is limited only by memory,
// except for lookaheads (kMaxLookaheadNesting). With `notes`, appends what ParseNoteKind lists,
// left to right, including the construct met at an error before the throw.
ParsedPattern Parse(std::u16string_view pattern, std::vector<ParseNote>* notes = nullptr);

}  // namespace vantello::engine
