// The syntax tree the parser builds and the compiler reads. Trees can be as deep as the pattern
// is nested (100,000 levels and more), so nothing walks them recursively: the destructor below and
// every pass use explicit stacks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/syntax/char_class.h"

namespace vantello::engine {

enum class NodeKind : std::uint8_t {
    kEmpty,      // matches the empty string
    kChar,       // one code unit: `unit`
    kClass,      // a set of units: `ranges`, or their complement when not `positive` ([^...])
    kBackRef,    // backreference to group `index`
    kLineStart,  // ^
    kLineEnd,    // $
    kWordBoundary,
    kNotWordBoundary,
    kGroup,        // capturing group `index`, one child
    kLookahead,    // (?= ) when `positive`, else (?! ); one child
    kConcat,       // children in order
    kAlternation,  // children left to right
    kRepeat,       // one child, `min`..`max` times (kUnbounded), `greedy`
};

// How the pattern wrote a node, where the kind alone does not tell it (for explanations; the
// compiler ignores it).
enum class NodeForm : std::uint8_t {
    kWritten,      // as it stands (a literal character, a group, a quantifier, ...)
    kEscape,       // kChar from an escape: \n, \x41, \u00e9, \cM, \., an identity escape
    kOctal,        // kChar from an octal escape (\0, \101)
    kDot,          // kClass from '.'
    kClassEscape,  // kClass from \d \D \w \W \s \S (the letter in `unit`)
    kBracket,      // kClass from [...] or [^...]
};

struct Node {
    static constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;

    explicit Node(NodeKind k) : kind(k) {}
    ~Node();  // iterative: tears down arbitrarily deep trees without recursion
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind;
    bool positive = true;  // kLookahead: (?= ) rather than (?! ); kClass: not negated
    bool greedy = true;    // kRepeat
    NodeForm form = NodeForm::kWritten;
    char16_t unit = 0;               // kChar
    std::uint32_t index = 0;         // kGroup, kBackRef
    std::uint32_t min = 0, max = 0;  // kRepeat
    std::uint32_t offset = 0;        // kRepeat: where its quantifier starts in the pattern
    // The node's text in the pattern, [begin, end) in code units. A group's span includes its
    // parentheses; a sequence or alternation spans its alternatives; (?: ) leaves no node of its
    // own, its body spans the text between the parentheses (ParseNote kNonCapturingGroup).
    std::uint32_t begin = 0, end = 0;
    std::vector<UnitRange> ranges;  // kClass
    std::vector<std::unique_ptr<Node>> children;
};

using NodePtr = std::unique_ptr<Node>;

}  // namespace vantello::engine
