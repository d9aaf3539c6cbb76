// The explanation walks the parser's tree with an explicit stack (trees may be 100,000 levels
// deep). A (?: ) leaves no node in the tree; the parser notes its span, and the walk puts a node
// "groupe non capturant" above the node that spans its text. Runs of literal characters in a
// sequence are shown as one node.
#include "engine/analysis/analysis.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/analysis/pitfalls.h"
#include "engine/error.h"
#include "engine/syntax/parser.h"

namespace vantello::engine::analysis {
namespace {

// Encodes one code point as one to four bytes, the lead byte's high bits giving the length. U+00E9
// takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. It encodes whatever it is given;
// joining surrogate pairs is the work of ToUtf8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Takes the unit four bits at a time from the top, so the result has four digits even for small
// values: 0x000B gives U+000B.
std::string Hex(char16_t unit) {
    static const char* digits = "0123456789ABCDEF";
    std::string text = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(unit >> shift) & 0xF];
    return text;
}

// A unit as a reader would name it: « a », or its name for the invisible ones.
std::string UnitName(char16_t unit) {
    switch (unit) {
        case u'\n':
            return "saut de ligne \\n";
        case u'\r':
            return "retour chariot \\r";
        case u'\t':
            return "tabulation \\t";
        case u'\f':
            return "saut de page \\f";
        case u'\v':
            return "tabulation verticale \\v";
        case u' ':
            return "espace";
        case 0x08:
            return "retour arrière U+0008";
        case 0xA0:
            return "espace insécable U+00A0";
        default:
            break;
    }
    // Control characters would be invisible between the quotes, and half of a surrogate pair has
    // no UTF-8 form of its own, so both are shown by number and never reach AppendUtf8 here.
    if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF)) return Hex(unit);
    std::string text = "« ";
    AppendUtf8(text, unit);
    return text + " »";
}

std::string Count(std::uint32_t n) {
    return std::to_string(n) + " fois";
}

// The unbounded case must be tested first, or the marker value in max would be printed as a real
// upper limit. For example {2,5}? gives "répété de 2 à 5 fois, le moins possible", and {3} gives
// "répété exactement 3 fois, le plus possible".
std::string RepeatText(const Node& node) {
    std::string text = "répété ";
    if (node.max == Node::kUnbounded) {
        text += Count(node.min) + " ou plus";
    } else if (node.min == node.max) {
        text += "exactement " + Count(node.min);
    } else if (node.min == 0 && node.max == 1) {
        text += "0 ou 1 fois";
    } else {
        text += "de " + std::to_string(node.min) + " à " + Count(node.max);
    }
    return text + (node.greedy ? ", le plus possible" : ", le moins possible");
}

std::string ClassEscapeText(char16_t letter) {
    switch (letter) {
        case 'd':
            return "chiffre (0 à 9)";
        case 'D':
            return "tout sauf un chiffre";
        case 'w':
            return "caractère de mot (A à Z, a à z, 0 à 9, _)";
        case 'W':
            return "tout sauf un caractère de mot";
        case 's':
            return "espace blanc (espace, \\f, \\n, \\r, \\t, \\v)";
        // \S has no case of its own and lands here, as would any other letter, so a new class
        // escape needs its case added above.
        default:
            return "tout sauf un espace blanc";
    }
}

// Lists a class as items joined by commas, in the order of the ranges except for 0-9. With the
// ranges 0-9 and a-f the digits are only remembered at first, and the text is "a à f, chiffres".
std::string RangesText(const std::vector<UnitRange>& ranges) {
    std::vector<std::string> items;
    bool digits = false;
    for (const auto& [first, last] : ranges) {
        if (first == '0' && last == '9') {
            digits = true;  // named at the end, as people say it
        } else if (first == last) {
            // A range of one unit is named as a character, and a range of two as two characters,
            // since "a à b" would say no more than the pair itself.
            items.push_back(UnitName(first));
        } else if (last == first + 1) {
            items.push_back(UnitName(first));
            items.push_back(UnitName(last));
        } else {
            std::string a, b;
            AppendUtf8(a, first);
            AppendUtf8(b, last);
            // Bounds up to and including the space would leave a blank beside the "à", so they are
            // written by number: the range from space to ~ reads "U+0020 à ~".
            items.push_back((first < 0x21 ? Hex(first) : a) + " à " +
                            (last < 0x21 ? Hex(last) : b));
        }
    }
    if (digits) items.push_back("chiffres");
    std::string text;
    // A long class is cut after twelve items; from the thirteenth on, a single ellipsis stands for
    // the rest.
    for (std::size_t i = 0; i < items.size() && i < 12; ++i) text += (i ? ", " : "") + items[i];
    if (items.size() > 12) text += ", …";
    return text;
}

// Keeps at most 30 units of the pattern: a span of 30 is shown whole, one of 31 loses its last
// unit to the ellipsis. The subtraction is unsigned, so begin must not be past end.
std::string Excerpt(std::u16string_view pattern, std::uint32_t begin, std::uint32_t end) {
    const bool cut = end - begin > 30;
    std::string text = ToUtf8(pattern.substr(begin, cut ? 30 : end - begin));
    return text + (cut ? "…" : "");
}

// Gives the one-line text of this node alone. Children get their own lines from the walk, so a
// sequence or an alternation only tells how many it has; a lookahead quotes the start of its body
// from the pattern.
std::string Describe(const Node& node, std::u16string_view pattern, unsigned flags) {
    switch (node.kind) {
        case NodeKind::kEmpty:
            return "rien (chaîne vide)";
        case NodeKind::kChar: {
            std::string text = "caractère " + UnitName(node.unit);
            if (node.form == NodeForm::kOctal) text += " (échappement octal)";
            return text;
        }
        case NodeKind::kClass:
            // The written form is looked at before the ranges, so that a dot or a \w is explained
            // as such and not spelled out as a list of ranges.
            if (node.form == NodeForm::kDot) return "n'importe quel caractère sauf \\n";
            if (node.form == NodeForm::kClassEscape) return ClassEscapeText(node.unit);
            // A class without ranges has nothing to list: the positive one can match no character,
            // the negated one excludes none and so matches any.
            if (node.ranges.empty())
                return node.positive ? "classe vide" : "n'importe quel caractère";
            return (node.positive ? "classe : " : "classe sauf : ") + RangesText(node.ranges);
        case NodeKind::kBackRef:
            return "référence arrière au groupe " + std::to_string(node.index);
        case NodeKind::kLineStart:
            return flags & kMultiline ? "début de ligne (après \\n ou \\r) ou du texte"
                                      : "début du texte";
        case NodeKind::kLineEnd:
            return flags & kMultiline ? "fin de ligne (avant \\n ou \\r) ou du texte"
                                      : "fin du texte";
        case NodeKind::kWordBoundary:
            return "limite de mot";
        case NodeKind::kNotWordBoundary:
            return "pas une limite de mot";
        case NodeKind::kGroup:
            return "groupe capturant n° " + std::to_string(node.index);
        case NodeKind::kLookahead: {
            const Node& body = *node.children[0];
            return std::string(node.positive ? "assertion : suivi de "
                                             : "assertion : non suivi de ") +
                   Excerpt(pattern, body.begin, body.end);
        }
        case NodeKind::kConcat:
            return "suite de " + std::to_string(node.children.size()) + " éléments";
        case NodeKind::kAlternation:
            return "au choix, de gauche à droite, entre " + std::to_string(node.children.size()) +
                   " possibilités";
        case NodeKind::kRepeat:
            return RepeatText(node);
    }
    return {};
}

std::string Quote(std::u16string_view units) {
    std::string text = "texte « ";
    text += ToUtf8(units);
    return text + " »";
}

// One pending entry of the explicit stack. Since a run holds at least two characters its end is
// never 0, which leaves 0 free to mean a single node. The place tells the pitfall rules what
// surrounds the node.
struct Walk {
    const Node* node;
    int depth;
    NodePlace place;
    std::uint32_t run_end;  // non-zero: a run of plain characters from node to here
};

class Explainer {
  public:
    // The notes are read here only and reduced to a count per span, so two notes with the same
    // span stay two groups. The pattern is kept as a view and must outlive the explainer.
    Explainer(std::u16string_view pattern, unsigned flags, const std::vector<ParseNote>& notes)
        : pattern_(pattern), flags_(flags) {
        for (const ParseNote& note : notes)
            if (note.kind == ParseNoteKind::kNonCapturingGroup)
                ++non_capturing_[{note.begin, note.end}];
    }

    // Emits nodes parent first and left to right, each with its depth, and adds the pitfalls found
    // on the way. The stack holds bare pointers into the tree, so the tree must stay alive and
    // unchanged until this returns.
    void Run(const Node& root, Analysis& out) {
        std::vector<Walk> stack{{&root, 0, {nullptr, 0, flags_}, 0}};
        while (!stack.empty()) {
            // Copied, not referenced: the pop below ends the life of the stack's own entry.
            Walk w = stack.back();
            stack.pop_back();
            const Node& node = *w.node;
            if (w.run_end) {
                // A run ends here: its characters are not offered to the pitfall rules one by one,
                // and they have no children to push.
                Push(out, node.begin, w.run_end, w.depth,
                     Quote(pattern_.substr(node.begin, w.run_end - node.begin)));
                continue;
            }
            int depth = w.depth;
            // The noted span covers "(?:" and ")", three units before the text and one after. In
            // x(?:a)y the character a is 4 to 5, so the span 1 to 6 is looked up. The test b >= 3
            // keeps the unsigned subtraction from wrapping, and depth grows so that the node
            // itself lands below its group.
            for (std::uint32_t b = node.begin, e = node.end; b >= 3 && Take(b - 3, e + 1);
                 b -= 3, ++e)
                Push(out, b - 3, e + 1, depth++, "groupe non capturant");
            // The rules see the place as it is outside this node: a repeat is not counted among
            // its own surrounding repeats.
            for (const PitfallRule& rule : PitfallRules())
                if (rule.node_test && rule.node_test(node, w.place))
                    AddPitfall(out, rule, node, w.place);
            if (IsPlainRun(node)) {  // a sequence of plain characters only: one text
                Push(out, node.begin, node.end, depth,
                     Quote(pattern_.substr(node.begin, node.end - node.begin)));
                continue;
            }
            Push(out, node.begin, node.end, depth, Describe(node, pattern_, flags_));
            NodePlace inner{&node, w.place.repeats_around, flags_};
            // Only a repeat that can go round more than once counts. Inside (a+){3} the a+ sees
            // one repeat around it, inside (a+)? it sees none.
            if (node.kind == NodeKind::kRepeat && node.max > 1) ++inner.repeats_around;
            PushChildren(node, depth + 1, inner, stack);
        }
    }

  private:
    // An empty node is pointed at by the '|' beside it: the one after it when it is its
    // alternation's first alternative, else the one before.
    static void AddPitfall(Analysis& out, const PitfallRule& rule, const Node& node,
                           const NodePlace& place) {
        std::uint32_t begin = node.begin, end = node.end;
        if (begin == end && place.parent && place.parent->kind == NodeKind::kAlternation) {
            // In "|a" the empty first alternative is at 0 and so is its '|', giving 0 to 1. In
            // "a|" the empty one is at 2, and stepping back by one gives 1 to 2. Either way the
            // marked span is one unit wide instead of empty.
            const bool first = place.parent->children.front().get() == &node;
            begin = first ? begin : begin - 1;
            end = begin + 1;
        }
        out.pitfalls.push_back({rule.id, begin, end, std::string(rule.sentence)});
    }

    // An octal escape needs its own remark, and a character alone in a (?: ) needs a group node
    // above it. Either would be lost inside a quoted run, so both break it.
    bool IsPlainChar(const Node& node) const {
        return node.kind == NodeKind::kChar && node.form == NodeForm::kWritten &&
               !StartsNonCapturing(node);
    }
    bool IsPlainRun(const Node& node) const {
        if (node.kind != NodeKind::kConcat) return false;
        for (const NodePtr& child : node.children)
            if (!IsPlainChar(*child)) return false;
        return true;
    }

    // Uses up one noted group of exactly this span. A parent and its child can cover the same
    // text; the parent is visited first and takes the group, so the child does not show it again.
    bool Take(std::uint32_t begin, std::uint32_t end) {
        auto it = non_capturing_.find({begin, end});
        if (it == non_capturing_.end() || it->second == 0) return false;
        --it->second;
        return true;
    }

    static void Push(Analysis& out, std::uint32_t begin, std::uint32_t end, int depth,
                     std::string text) {
        out.nodes.push_back({begin, end, depth, std::move(text)});
    }

    // Children go on the stack last first. In a sequence, a run of two or more plain characters
    // is one entry (its first node, with `run_end` set), described as a text.
    void PushChildren(const Node& node, int depth, const NodePlace& place,
                      std::vector<Walk>& stack) const {
        const auto& kids = node.children;
        std::vector<Walk> ordered;
        // For the sequence ab\dc the first pass finds j = 2 and makes one entry with run_end 2,
        // then \d and c get an entry each, a lone character being described as such. Outside a
        // sequence j stays at i, so the alternatives of a|b are never joined.
        for (std::size_t i = 0; i < kids.size();) {
            std::size_t j = i;
            if (node.kind == NodeKind::kConcat)
                while (j < kids.size() && IsPlainChar(*kids[j])) ++j;
            if (j - i >= 2) {
                ordered.push_back({kids[i].get(), depth, place, kids[j - 1]->end});
                i = j;
            } else {
                ordered.push_back({kids[i].get(), depth, place, 0});
                ++i;
            }
        }
        // The stack is popped from its end, so reversed order here makes the first child come out
        // first, with its whole subtree before the next one.
        stack.insert(stack.end(), ordered.rbegin(), ordered.rend());
    }

    // Only looks, where Take consumes: the group must still be there when the walk reaches the
    // node. Keys stay in the map after their count falls to 0.
    bool StartsNonCapturing(const Node& node) const {
        return node.begin >= 3 && non_capturing_.count({node.begin - 3, node.end + 1});
    }

    std::u16string_view pattern_;
    unsigned flags_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> non_capturing_;
};

}  // namespace

// Joins surrogate pairs before encoding: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and
// the extra step of i skips the second half. A half without its partner becomes U+FFFD, so the
// output is valid UTF-8 for any input.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string ErrorTextFr(int number) {
    switch (number) {
        case kErrSyntax:
            return "Erreur de syntaxe dans l'expression";
        case kErrUnexpectedQuantifier:
            return "Quantificateur inattendu";
        case kErrExpectedBracket:
            return "']' attendu dans l'expression";
        case kErrExpectedParen:
            return "')' attendu dans l'expression";
        case kErrInvalidRange:
            return "Intervalle non valide dans la classe";
        case kErrOutOfMemory:
            return "Mémoire insuffisante";
        default:
            return "Erreur " + std::to_string(number);
    }
}

Analysis Analyze(std::u16string_view pattern, unsigned flags) {
    Analysis out;
    // Declared outside the try, like the tree, so that notes made before a syntax error are still
    // there afterwards.
    std::vector<ParseNote> notes;
    ParsedPattern parsed;
    try {
        parsed = Parse(pattern, &notes);
    } catch (const Error& error) {
        out.ok = false;
        out.error_number = error.number();
        out.error_offset = error.offset();
        // The offset counts from 0, the position shown to the reader from 1.
        out.error_text =
            ErrorTextFr(error.number()) + ", position " + std::to_string(error.offset() + 1);
    }
    if (out.ok) {
        out.group_count = parsed.group_count;
        Explainer(pattern, flags, notes).Run(*parsed.root, out);
    }
    // This pass also runs after a failed parse, when the tree walk was skipped, so a pattern with
    // an error can still carry pitfalls.
    for (const ParseNote& note : notes) {
        for (const PitfallRule& rule : PitfallRules()) {
            if (rule.note != note.kind) continue;
            std::string text(rule.sentence);
            std::string unit;
            AppendUtf8(unit, note.unit);
            // Searching again from the start does end, because the text put in is a single
            // character and cannot contain the marker.
            for (std::size_t at; (at = text.find("{u}")) != std::string::npos;)
                text.replace(at, 3, unit);
            out.pitfalls.push_back({rule.id, note.begin, note.end, std::move(text)});
        }
    }
    // The tree's pitfalls were added before those of the notes. The stable sort keeps that order
    // among pitfalls with the same start, so the list is the same on every call.
    std::stable_sort(out.pitfalls.begin(), out.pitfalls.end(),
                     [](const Pitfall& a, const Pitfall& b) { return a.begin < b.begin; });
    return out;
}

}  // namespace vantello::engine::analysis
