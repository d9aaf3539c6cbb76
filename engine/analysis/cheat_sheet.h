// The syntax this engine accepts, one line per construct with an example, for the "Aide-mémoire"
// tab. Written from the flavour's rules (docs/flavour.md says the same in prose); every example is
// a valid pattern (tests/engine/analysis_test.cpp parses each one).
#pragma once

#include <string_view>
#include <vector>

namespace vantello::engine::analysis {

struct CheatSheetLine {
    std::string_view section;  // French heading the line belongs to
    std::string_view syntax;   // how it is written
    std::string_view meaning;  // French
    std::u16string_view example;
};

const std::vector<CheatSheetLine>& CheatSheet();

}  // namespace vantello::engine::analysis
