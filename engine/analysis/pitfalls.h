// The one table of the places where this flavour reads a pattern differently from PCRE, .NET or
// modern JavaScript, or rejects what they accept. Each rule is found from what the parser reports
// (a ParseNote, including the construct met at an error) or from a node of its tree: never from the
// pattern's text. Each rule has a pattern that shows it (tests/engine/analysis_test.cpp checks
// that it does) and a section `#<id>` in docs/flavour.md (checked by a test as well).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis.h"
#include "engine/syntax/parser.h"
#include "engine/syntax/syntax_tree.h"

namespace vantello::engine::analysis {

// Where a node stands, for the rules that look at the tree.
struct NodePlace {
    const Node* parent = nullptr;
    int repeats_around = 0;  // enclosing quantifiers that may repeat (max > 1)
    unsigned flags = kNone;
};

struct PitfallRule {
    std::string_view id;     // also the anchor of its section in docs/flavour.md
    std::string_view title;  // French, short
    // One French sentence. "{u}" stands for the unit the parser noted (an escaped letter).
    std::string_view sentence;
    std::u16string_view example;  // a pattern that shows the rule
    unsigned example_flags = kNone;
    std::optional<ParseNoteKind> note;                 // found from this parser note, or
    bool (*node_test)(const Node&, const NodePlace&);  // from the nodes this accepts
};

const std::vector<PitfallRule>& PitfallRules();

}  // namespace vantello::engine::analysis
