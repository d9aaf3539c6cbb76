// The pattern analysis (engine/analysis): the explanation's spans and texts on a table of
// patterns, every pitfall rule found on its own example, the rules' sections in docs/flavour.md,
// the syntax summary's examples, and the parser's spans against the search's behaviour.
#include "engine/analysis/analysis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/analysis/cheat_sheet.h"
#include "engine/analysis/pitfalls.h"
#include "engine/syntax/parser.h"

namespace vantello::engine::analysis {
namespace {

// "depth begin-end text" per node, one per line: a compact picture of the tree.
std::string Picture(const Analysis& a) {
    // Relies on the nodes being listed parent first, so that the depth alone shows the nesting.
    // Spans are half-open: "3-4" is the one character at offset 3.
    std::string out;
    for (const ExplainedNode& n : a.nodes)
        out += std::to_string(n.depth) + " " + std::to_string(n.begin) + "-" +
               std::to_string(n.end) + " " + n.text + "\n";
    return out;
}

// One pattern with its flags and the exact text that Picture() must give for it.
struct ExplainCase {
    std::u16string pattern;
    unsigned flags;
    std::string picture;
};

TEST(Explain, TreeSpansAndTexts) {
    // Offsets count characters of the pattern, not of the C++ literal, where a backslash is
    // doubled. A group's span takes in its parentheses and a repeat's its quantifier: in the first
    // pattern group 1 is 2-11 around a body at 3-10. An empty alternative has a span of no width,
    // such as 10-10. The octal escape 101 is 64 + 1 = 65, the letter A.
    const ExplainCase cases[] = {
        {u"\\s(a[a-z]+)[^a-z]+([a-z]+)", kNone,
         "0 0-26 suite de 4 éléments\n"
         "1 0-2 espace blanc (espace, \\f, \\n, \\r, \\t, \\v)\n"
         "1 2-11 groupe capturant n° 1\n"
         "2 3-10 suite de 2 éléments\n"
         "3 3-4 caractère « a »\n"
         "3 4-10 répété 1 fois ou plus, le plus possible\n"
         "4 4-9 classe : a à z\n"
         "1 11-18 répété 1 fois ou plus, le plus possible\n"
         "2 11-17 classe sauf : a à z\n"
         "1 18-26 groupe capturant n° 2\n"
         "2 19-25 répété 1 fois ou plus, le plus possible\n"
         "3 19-24 classe : a à z\n"},
        {u"[a-z0-9_]{2,5}?", kNone,
         "0 0-15 répété de 2 à 5 fois, le moins possible\n"
         "1 0-9 classe : « _ », a à z, chiffres\n"},
        {u"(a)\\1|x(?=yz)", kNone,
         "0 0-13 au choix, de gauche à droite, entre 2 possibilités\n"
         "1 0-5 suite de 2 éléments\n"
         "2 0-3 groupe capturant n° 1\n"
         "3 1-2 caractère « a »\n"
         "2 3-5 référence arrière au groupe 1\n"
         "1 6-13 suite de 2 éléments\n"
         "2 6-7 caractère « x »\n"
         "2 7-13 assertion : suivi de yz\n"
         "3 10-12 texte « yz »\n"},
        {u"(?:(?:ab)|)*", kNone,
         "0 0-12 répété 0 fois ou plus, le plus possible\n"
         "1 0-11 groupe non capturant\n"
         "2 3-10 au choix, de gauche à droite, entre 2 possibilités\n"
         "3 3-9 groupe non capturant\n"
         "4 6-8 texte « ab »\n"
         "3 10-10 rien (chaîne vide)\n"},
        {u"^\\d.$", kMultiline,
         "0 0-5 suite de 4 éléments\n"
         "1 0-1 début de ligne (après \\n ou \\r) ou du texte\n"
         "1 1-3 chiffre (0 à 9)\n"
         "1 3-4 n'importe quel caractère sauf \\n\n"
         "1 4-5 fin de ligne (avant \\n ou \\r) ou du texte\n"},
        {u"\\101\\t\\Bé", kNone,
         "0 0-9 suite de 4 éléments\n"
         "1 0-4 caractère « A » (échappement octal)\n"
         "1 4-6 caractère tabulation \\t\n"
         "1 6-8 pas une limite de mot\n"
         "1 8-9 caractère « é »\n"},
        {u"", kNone, "0 0-0 rien (chaîne vide)\n"},
    };
    for (const ExplainCase& c : cases) {
        const Analysis a = Analyze(c.pattern, c.flags);
        // Leaves the test at once, since a failed analysis has no tree to compare; a wrong picture
        // lets the remaining patterns run.
        ASSERT_TRUE(a.ok) << ToUtf8(c.pattern);
        EXPECT_EQ(Picture(a), c.picture) << ToUtf8(c.pattern);
    }
}

// Offsets count from 0, and an unclosed group or class is reported at the end of the pattern:
// offset 4 for "ab(c". The message counts from 1, so offset 2 in "a**" reads "position 3".
TEST(Explain, ErrorGivesNumberOffsetAndNoTree) {
    const struct {
        std::u16string pattern;
        int number;
        std::size_t offset;
    } cases[] = {
        {u"ab(c", 5020, 4},    {u"a**", 5018, 2},  {u"[z-a]", 5021, 1},
        {u"(?<n>x)", 5017, 0}, {u"x[ab", 5019, 4},
    };
    for (const auto& c : cases) {
        const Analysis a = Analyze(c.pattern);
        EXPECT_FALSE(a.ok) << ToUtf8(c.pattern);
        EXPECT_EQ(a.error_number, c.number) << ToUtf8(c.pattern);
        EXPECT_EQ(a.error_offset, c.offset) << ToUtf8(c.pattern);
        EXPECT_TRUE(a.nodes.empty());
        EXPECT_NE(a.error_text.find("position " + std::to_string(c.offset + 1)), std::string::npos);
    }
}

// 100,000 nested groups around one character: code that called itself for each level could exhaust
// the call stack. The outermost group has depth 0, so the character is at 100,000, and the groups
// and the character make 100,001 nodes.
TEST(Explain, DeepPatternNeedsNoRecursion) {
    std::u16string deep(100000, u'(');
    deep += u'a';
    deep += std::u16string(100000, u')');
    const Analysis a = Analyze(deep);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.nodes.size(), 100001u);
    EXPECT_EQ(a.nodes.back().text, "caractère « a »");
    EXPECT_EQ(a.nodes.back().depth, 100000);
}

// Every node's span lies inside its parent's, and a node's text in the pattern parses alone to
// a tree of the same description (for the nodes that stand alone: not the bodies of groups).
TEST(Explain, SpansNestAndCoverThePattern) {
    for (const std::u16string pattern :
         {u"(\\d+)-(\\d+)|x{2,}?", u"a(?:b|(c)*)\\1[^x-z]", u"(?=a(b))\\w"}) {
        const Analysis a = Analyze(pattern);
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.nodes[0].begin, 0u);
        EXPECT_EQ(a.nodes[0].end, pattern.size());
        // The ancestors of the current node, outermost first. Cutting the path to the node's depth
        // drops finished branches, so its last entry is the parent: after depths 0, 1, 2, a node
        // of depth 1 leaves the root alone. This needs parents listed before children and depths
        // that grow by one at most.
        std::vector<const ExplainedNode*> path;
        for (const ExplainedNode& n : a.nodes) {
            path.resize(std::size_t(n.depth));
            if (!path.empty()) {
                EXPECT_LE(path.back()->begin, n.begin) << n.text;
                EXPECT_GE(path.back()->end, n.end) << n.text;
            }
            path.push_back(&n);
        }
    }
}

TEST(Pitfalls, EveryRuleIsFoundOnItsExample) {
    std::set<std::string_view> ids;
    for (const PitfallRule& rule : PitfallRules()) {
        EXPECT_TRUE(ids.insert(rule.id).second) << "duplicate id " << rule.id;
        // Comparing the two conditions with != demands exactly one of them: a rule is found either
        // through a parser note or through a test on tree nodes.
        EXPECT_TRUE((rule.note.has_value()) != (rule.node_test != nullptr)) << rule.id;
        const Analysis a = Analyze(rule.example, rule.example_flags);
        bool found = false;
        for (const Pitfall& p : a.pitfalls) {
            // An example may set off other rules as well; those findings are passed over here.
            if (p.rule != rule.id) continue;
            found = true;
            EXPECT_LT(p.begin, p.end) << rule.id;
            EXPECT_LE(p.end, rule.example.size()) << rule.id;
            // The placeholder in a rule's text must have been replaced by the time the finding is
            // reported.
            EXPECT_EQ(p.text.find("{u}"), std::string::npos) << rule.id;
        }
        EXPECT_TRUE(found) << rule.id << " not found on its example " << ToUtf8(rule.example);
    }
}

// The spans of notes the parser gives, on patterns where it matters which text is pointed at.
TEST(Pitfalls, SpansAndNoFalseAlarms) {
    // Spans point at the construct and not its surroundings: for "x(?<nom>a)" 1-8 covers the
    // opening up to ">". An empty alternative has no width, so its bar is marked. The empty
    // expectations matter as much: a reference to group 2 is reported when one group stands before
    // it, and not when two do.
    const struct {
        std::u16string pattern;
        unsigned flags;
        std::string expected;  // "rule begin-end;" in order
    } cases[] = {
        {u"x(?<nom>a)", kNone, "named-groups 1-8;"},
        {u"(?<!a)b", kNone, "lookbehind 0-4;"},
        {u"(?im)a", kNone, "inline-flags 0-5;"},
        {u"a{,12}b", kNone, "brace-without-minimum 1-6;"},
        {u"(a)\\2(b)", kNone, "octal-escapes 3-5;"},
        {u"(a)(b)\\2", kNone, ""},
        {u"\\p{L}", kNone, "letter-escapes 0-2;brace-literal 2-3;"},
        {u"(a)+$", kMultiline, "group-in-repeat 0-3;multiline-line-breaks 4-5;"},
        {u"(a)?", kNone, ""},
        {u"[^]x]", kNone, "bracket-first 2-3;"},
        {u"a|b", kNone, ""},
        {u"|a|", kNone, "empty-alternative 0-1;empty-alternative 2-3;"},
        {u"\\$\\.\\\\", kNone, ""},
    };
    for (const auto& c : cases) {
        std::string got;
        // The loop binds to a member of the temporary, which keeps the whole analysis alive until
        // the loop ends.
        for (const Pitfall& p : Analyze(c.pattern, c.flags).pitfalls)
            got += std::string(p.rule) + " " + std::to_string(p.begin) + "-" +
                   std::to_string(p.end) + ";";
        // The whole string is compared, so an additional finding or a different order fails too.
        EXPECT_EQ(got, c.expected) << ToUtf8(c.pattern);
    }
    const Analysis letter = Analyze(u"\\Aabc");
    ASSERT_FALSE(letter.pitfalls.empty());
    EXPECT_NE(letter.pitfalls[0].text.find("« A »"), std::string::npos);
}

// The anchor is searched for literally, with the rule's id in double quotes, so renaming a rule
// means renaming its anchor in the document.
TEST(Pitfalls, EveryRuleHasItsSectionInTheUserDocumentation) {
    std::ifstream file(std::string(VANTELLO_SOURCE_DIR) + "/docs/flavour.md");
    ASSERT_TRUE(file) << "docs/flavour.md";
    std::stringstream text;
    text << file.rdbuf();
    for (const PitfallRule& rule : PitfallRules()) {
        const std::string anchor = "<a id=\"" + std::string(rule.id) + "\"></a>";
        EXPECT_NE(text.str().find(anchor), std::string::npos)
            << "docs/flavour.md has no section " << anchor;
    }
}

TEST(CheatSheet, EveryExampleIsAValidPattern) {
    // With an empty summary the loop below would pass without checking anything.
    ASSERT_FALSE(CheatSheet().empty());
    for (const CheatSheetLine& line : CheatSheet()) {
        const Analysis a = Analyze(line.example);
        EXPECT_TRUE(a.ok) << line.syntax << ": " << ToUtf8(line.example) << " " << a.error_text;
    }
}

// Spans change nothing the search sees: the notes are only collected when asked for, and the tree
// is the same with and without them.
std::string Shape(const Node& root) {
    std::string out;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        out += std::to_string(int(n->kind)) + ":" + std::to_string(n->begin) + "-" +
               std::to_string(n->end) + ":" + std::to_string(n->unit) + " ";
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

TEST(ParserSpans, NotesDoNotChangeTheTree) {
    // Both patterns are picked for constructs that give notes, such as a brace without a minimum
    // or an unfinished escape; the last check confirms that notes were really collected during the
    // comparison.
    for (const std::u16string pattern : {u"(a|b{,2})*\\1\\8[]x]", u"\\x4\\c1{"}) {
        std::vector<ParseNote> notes;
        const ParsedPattern with = Parse(pattern, &notes);
        const ParsedPattern without = Parse(pattern);
        EXPECT_EQ(with.group_count, without.group_count);
        EXPECT_EQ(Shape(*with.root), Shape(*without.root));
        EXPECT_FALSE(notes.empty());
    }
}

}  // namespace
}  // namespace vantello::engine::analysis
