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

struct Node {
    static constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;

    explicit Node(NodeKind k) : kind(k) {}
    ~Node();  // iterative: tears down arbitrarily deep trees without recursion
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind;
    bool positive = true;            // kLookahead: (?= ) rather than (?! ); kClass: not negated
    bool greedy = true;              // kRepeat
    char16_t unit = 0;               // kChar
    std::uint32_t index = 0;         // kGroup, kBackRef
    std::uint32_t min = 0, max = 0;  // kRepeat
    std::uint32_t offset = 0;        // kRepeat: where its quantifier starts in the pattern
    std::vector<UnitRange> ranges;   // kClass
    std::vector<std::unique_ptr<Node>> children;
};

using NodePtr = std::unique_ptr<Node>;

}  // namespace vantello::engine
