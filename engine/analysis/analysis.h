// What the engine makes of a pattern, for people: one parse by the engine's own parser (the one the
// search uses), read back as a tree of described nodes (the "Explication" tab) and as the notes
// where this flavour reads the pattern differently from PCRE, .NET or modern JavaScript
// (pitfalls.h). Plain C++, no Qt: the window, the command line or a test may call it. Texts are
// French, UTF-8. Tested by tests/engine/analysis_test.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/flags.h"

namespace vantello::engine::analysis {

// One node of the explanation tree, in preorder: its children follow it with depth + 1.
struct ExplainedNode {
    std::uint32_t begin = 0, end = 0;  // its text in the pattern, [begin, end) in code units
    int depth = 0;
    std::string text;
};

// A place where the flavour differs from the common ones (rule: an id of PitfallRules()).
struct Pitfall {
    std::string_view rule;
    std::uint32_t begin = 0, end = 0;
    std::string text;
};

struct Analysis {
    bool ok = true;
    // When !ok: the engine's error number, the offset of the fault and a French sentence.
    int error_number = 0;
    std::size_t error_offset = 0;
    std::string error_text;
    std::uint32_t group_count = 0;
    std::vector<ExplainedNode> nodes;  // empty when !ok
    std::vector<Pitfall> pitfalls;     // ordered by position; also those found before an error
};

// Parses `pattern` once and explains it. `flags` (kIgnoreCase, kMultiline) change what ^, $ and
// letters mean. Never throws for a bad pattern: the error is in the result.
Analysis Analyze(std::u16string_view pattern, unsigned flags = kNone);

// The French text of an engine error number ("Quantificateur inattendu", ...).
std::string ErrorTextFr(int number);

// The pattern's text as UTF-8 (lone surrogates as U+FFFD), for descriptions.
std::string ToUtf8(std::u16string_view text);

}  // namespace vantello::engine::analysis
