/*
 * Ties each difference between flavours to the means of detecting it and to the French sentence
 * that explains it. A row is triggered in one of two ways: by a kind of note the parser emits, or
 * by a predicate run on a tree node together with its place. The predicates come first and keep no
 * state; they look only at the node, its parent, the flags and the count of repeats around it. The
 * table then refers to them by function pointer, with the unused trigger left as nullopt or
 * nullptr.
 */
#include "engine/analysis/pitfalls.h"

namespace vantello::engine::analysis {
namespace {

using K = ParseNoteKind;

// The form is tested as well as the kind because other constructs, such as the dot, are kClass
// nodes too; unit then holds the escaped letter. Boundaries count because they rest on the same
// ASCII notion of a word. In \b\w+\b, both \b and the \w are accepted, but the + is not.
bool IsAsciiClassEscape(const Node& node, const NodePlace&) {
    return (node.kind == NodeKind::kClass && node.form == NodeForm::kClassEscape &&
            (node.unit == 'd' || node.unit == 'D' || node.unit == 'w' || node.unit == 'W')) ||
           node.kind == NodeKind::kWordBoundary || node.kind == NodeKind::kNotWordBoundary;
}
// \S is included with \s because it is the complement of the same set: U+00A0 is not matched by
// \s, so it is matched by \S.
bool IsSpaceClassEscape(const Node& node, const NodePlace&) {
    return node.kind == NodeKind::kClass && node.form == NodeForm::kClassEscape &&
           (node.unit == 's' || node.unit == 'S');
}
// The dot shares kClass with the escapes, so only its form tells them apart.
bool IsDot(const Node& node, const NodePlace&) {
    return node.kind == NodeKind::kClass && node.form == NodeForm::kDot;
}
// The node is the same with or without Multiline, so the mode has to come from place.flags.
// Without it, $ holds only at the text's length: on "fin\n", fin$ stops at position 3 of 4 and
// fails.
bool IsEndWithoutMultiline(const Node& node, const NodePlace& place) {
    return node.kind == NodeKind::kLineEnd && !(place.flags & kMultiline);
}
// Complements the previous test: a $ satisfies exactly one of the two, depending on the flag,
// while ^ is reported only here. In "\r\n", position 1 is both after a \r and before a \n, so ^
// and $ both hold between the two units.
bool IsAnchorUnderMultiline(const Node& node, const NodePlace& place) {
    return (node.kind == NodeKind::kLineEnd || node.kind == NodeKind::kLineStart) &&
           (place.flags & kMultiline);
}
// Only quantifiers whose maximum exceeds 1 are counted, so a group under a lone ? is not reported.
// In (?:(a)|b)+ on "ab", the second turn takes b and group 1 still holds "a".
bool IsGroupInRepeat(const Node& node, const NodePlace& place) {
    return node.kind == NodeKind::kGroup && place.repeats_around > 0;
}
// The parent is checked for null first because the root has none: an entirely empty pattern is not
// reported. In chat|, the empty right branch sits directly under the alternation and is.
bool IsEmptyAlternative(const Node& node, const NodePlace& place) {
    return node.kind == NodeKind::kEmpty && place.parent &&
           place.parent->kind == NodeKind::kAlternation;
}

}  // namespace

// Callers may keep views of an id, as Pitfall::rule does, since the table and its literals last
// until the program ends.
const std::vector<PitfallRule>& PitfallRules() {
    // Each row sets exactly one of note and node_test, so code that walks the table must check the
    // pointer before calling it. example_flags must be the flags under which the example shows its
    // rule: ^ligne$ needs kMultiline, or IsAnchorUnderMultiline would refuse both anchors. A {u}
    // in a sentence is a placeholder, to be filled before display, and belongs only in rows found
    // from a note.
    static const std::vector<PitfallRule> rules = {
        {"named-groups", "Groupes nommés",
         "Les groupes nommés n'existent pas ici : (?<nom>…) est une erreur de syntaxe ; utilisez "
         "un groupe numéroté ( … ) et \\1.",
         u"(?<annee>\\d{4})", kNone, K::kNamedGroup, nullptr},
        {"lookbehind", "Assertion arrière",
         "L'assertion arrière (?<= ) ou (?<! ) est une erreur de syntaxe ici : seules (?= ) et "
         "(?! ), vers l'avant, existent.",
         u"(?<=\\$)\\d+", kNone, K::kLookbehind, nullptr},
        {"inline-flags", "Options dans le motif",
         "Les options dans le motif comme (?i) ou (?m: ) sont une erreur de syntaxe ici : cochez "
         "IgnoreCase ou Multiline à la place.",
         u"(?i)bonjour", kNone, K::kInlineFlags, nullptr},
        {"possessive", "Quantificateurs possessifs",
         "Un + après un quantificateur (a++, a*+) est une erreur « quantificateur inattendu » ici, "
         "pas un quantificateur possessif.",
         u"\\d++", kNone, K::kPossessiveQuantifier, nullptr},
        {"atomic-groups", "Groupes atomiques",
         "Le groupe atomique (?> ) est une erreur de syntaxe ici ; (?=( … ))\\1 en donne l'effet.",
         u"(?>a+)b", kNone, K::kAtomicGroup, nullptr},
        {"letter-escapes", "Lettres échappées inconnues",
         "\\{u} n'est pas un échappement ici : il reconnaît la lettre « {u} » elle-même (\\A, \\Z, "
         "\\z, \\h, \\p{…}, \\k<…> n'existent pas dans cette variante).",
         u"\\Adebut\\z", kNone, K::kIdentityEscape, nullptr},
        {"ascii-classes", "\\d, \\w et \\b en ASCII",
         "\\d, \\w et \\b ne connaissent que l'ASCII ([0-9] et [A-Za-z0-9_]) : « é » ou « ٣ » "
         "n'en font pas partie, contrairement à .NET.",
         u"\\b\\w+\\b", kNone, std::nullopt, IsAsciiClassEscape},
        {"space-class", "\\s exact",
         "\\s est exactement [ \\f\\n\\r\\t\\v] : l'espace insécable U+00A0 et les autres espaces "
         "Unicode n'en font pas partie, contrairement à JavaScript et .NET.",
         u"a\\sb", kNone, std::nullopt, IsSpaceClassEscape},
        {"bracket-first", "] en tête de classe",
         "Un ] juste après [ ou [^ est un membre de la classe, pas sa fin : []a] est la classe de "
         "] et a (en JavaScript, [] est une classe vide).",
         u"[]a]", kNone, K::kBracketFirstInClass, nullptr},
        {"brace-without-minimum", "{,n}",
         "{,n} n'est pas un quantificateur ici : c'est le texte « {,n} » lui-même ; écrivez {0,n}.",
         u"a{,3}", kNone, K::kBraceWithoutMinimum, nullptr},
        {"brace-literal", "Accolade littérale",
         "Une { qui ne commence pas un quantificateur valide est le caractère { lui-même (le mode "
         "Unicode de JavaScript la refuse).",
         u"a{x}", kNone, K::kBraceLiteral, nullptr},
        {"octal-escapes", "\\1 à \\7 sans groupe",
         "Sans ce nombre de groupes ouverts avant lui, \\{u} est un caractère en octal, pas une "
         "référence arrière (ni une référence en avant comme en .NET).",
         u"\\1(a)", kNone, K::kOctalEscape, nullptr},
        {"digit-escapes", "\\8 et \\9 sans groupe",
         "Sans ce nombre de groupes ouverts avant lui, \\{u} reconnaît le chiffre {u} lui-même.",
         u"\\8", kNone, K::kDigitEscape, nullptr},
        {"backref-then-digit", "Référence suivie d'un chiffre",
         "Il n'y a pas autant de groupes que ce nombre à deux chiffres : c'est une référence au "
         "groupe du premier chiffre suivie du second chiffre en texte.",
         u"(a)\\12", kNone, K::kBackRefThenDigit, nullptr},
        {"dollar-end", "$ sans Multiline",
         "Sans Multiline, $ ne reconnaît que la toute fin du texte, pas la place avant un saut de "
         "ligne final comme en PCRE et .NET.",
         u"fin$", kNone, std::nullopt, IsEndWithoutMultiline},
        {"multiline-line-breaks", "^ et $ avec Multiline",
         "Avec Multiline, ^ et $ ne voient que \\n et \\r comme fins de ligne (\\r\\n en fait "
         "deux, "
         "U+2028 et U+2029 n'en sont pas).",
         u"^ligne$", kMultiline, std::nullopt, IsAnchorUnderMultiline},
        {"dot-line-breaks", "Le point",
         "Le point prend tout sauf \\n : il prend \\r, U+2028 et U+2029, que JavaScript exclut, et "
         "aucune option ne lui fait prendre \\n.",
         u"a.b", kNone, std::nullopt, IsDot},
        {"group-in-repeat", "Groupe répété",
         "Un groupe dans une répétition garde la valeur du dernier tour où il a pris part "
         "(JavaScript "
         "moderne le remet à « non utilisé » à chaque tour).",
         u"(?:(a)|b)+", kNone, std::nullopt, IsGroupInRepeat},
        {"empty-alternative", "Alternative vide",
         "Une alternative vide réussit toujours sans rien prendre : l'expression trouve alors une "
         "chaîne vide là où les autres échouent.",
         u"chat|", kNone, std::nullopt, IsEmptyAlternative},
        {"quantified-anchor", "Quantificateur sur ^, $, \\b",
         "Un quantificateur après ^, $, \\b ou \\B est une erreur « quantificateur inattendu » ici "
         "(PCRE l'accepte).",
         u"\\b+mot", kNone, K::kQuantifiedAssertion, nullptr},
        {"quantified-lookahead", "Quantificateur sur (?= )",
         "Une assertion (?= ) ou (?! ) peut être quantifiée ici ; répétée 0 fois elle ne teste "
         "rien, et le mode Unicode de JavaScript la refuse.",
         u"(?=a)?b", kNone, K::kQuantifiedLookahead, nullptr},
        {"incomplete-hex", "\\x et \\u incomplets",
         "\\x sans deux chiffres hexadécimaux, ou \\u sans quatre, reconnaît la lettre « {u} » "
         "elle-même (\\u{…} n'existe pas ici).",
         u"\\x4", kNone, K::kIncompleteHexEscape, nullptr},
        {"control-without-letter", "\\c sans lettre",
         "\\c qui n'est pas suivi d'une lettre reconnaît la lettre « c » (la barre oblique inverse "
         "est ignorée).",
         u"\\c1", kNone, K::kControlWithoutLetter, nullptr},
        {"backspace-in-class", "\\b dans une classe",
         "Dans une classe, \\b est le caractère retour arrière U+0008, pas une limite de mot.",
         u"[\\b]", kNone, K::kBackspaceInClass, nullptr},
    };
    return rules;
}

}  // namespace vantello::engine::analysis
