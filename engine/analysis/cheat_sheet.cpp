/*
 * Holds the syntax help as a constant table in French, grouped by section, and hands it out
 * through one accessor, so a caller reads rows and computes nothing.
 */
#include "engine/analysis/cheat_sheet.h"

namespace vantello::engine::analysis {

// The table is built on the first call and the same object is returned after that. Its views point
// at string literals, which live as long as the program, so a row can be copied or kept freely.
const std::vector<CheatSheetLine>& CheatSheet() {
    // Fields follow the order of CheatSheetLine: section, syntax, meaning, example. Rows of one
    // section stay adjacent. The last row lists constructs the engine rejects, so its example is
    // not one of them: it shows a plain numbered group, (\d{4}), which keeps the example a valid
    // pattern.
    static const std::vector<CheatSheetLine> lines = {
        {"Caractères", "a 1 é", "le caractère lui-même", u"chat"},
        {"Caractères", "\\. \\* \\\\ \\( \\[", "un caractère spécial pris tel quel", u"3\\.14"},
        {"Caractères", "\\n \\r \\t \\f \\v",
         "saut de ligne, retour chariot, tabulations, saut de page", u"a\\tb"},
        {"Caractères", "\\xhh \\uhhhh", "caractère par son code (2 ou 4 chiffres hexadécimaux)",
         u"\\u00e9t\\u00e9"},
        {"Caractères", "\\cX", "caractère de contrôle (X une lettre)", u"\\cM\\cJ"},
        {"Classes", ".", "n'importe quel caractère sauf \\n", u"a.c"},
        {"Classes", "[abc] [a-z]", "un caractère de la liste ou de l'intervalle", u"[a-z0-9]"},
        {"Classes", "[^abc]", "un caractère hors de la liste", u"[^,;]+"},
        {"Classes", "\\d \\D", "chiffre 0 à 9 (ASCII) / tout sauf un chiffre", u"\\d{2}"},
        {"Classes", "\\w \\W", "lettre A à Z, a à z, chiffre ou _ (ASCII) / le contraire", u"\\w+"},
        {"Classes", "\\s \\S", "espace, \\f, \\n, \\r, \\t, \\v / le contraire", u"\\s+"},
        {"Répétitions", "* + ?", "0 ou plus, 1 ou plus, 0 ou 1 fois (le plus possible)", u"ab*c"},
        {"Répétitions", "{n} {n,} {n,m}", "exactement n, au moins n, de n à m fois", u"\\d{2,4}"},
        {"Répétitions", "*? +? ?? {n,m}?", "les mêmes, le moins possible", u"<.+?>"},
        {"Groupes", "( )", "groupe capturant, numéroté par sa parenthèse ouvrante",
         u"(\\d+)-(\\d+)"},
        {"Groupes", "(?: )", "groupe non capturant", u"(?:ab)+"},
        {"Groupes", "\\1 … \\99", "référence arrière : le texte du groupe n", u"(\\w)\\1"},
        {"Groupes", "a|b", "l'un ou l'autre, la gauche d'abord", u"chat|chien"},
        {"Assertions", "^ $", "début, fin du texte (de ligne avec Multiline)", u"^\\d+$"},
        {"Assertions", "\\b \\B", "limite de mot, pas une limite de mot", u"\\bmot\\b"},
        {"Assertions", "(?= ) (?! )", "suivi de, non suivi de (sans avancer)", u"\\d+(?=€)"},
        {"Absent ici", "(?<nom> ) (?<= ) (?i) (?> ) a++",
         "groupes nommés, assertion arrière, options, groupes atomiques, possessifs : erreurs",
         u"(\\d{4})"},
    };
    return lines;
}

}  // namespace vantello::engine::analysis
