// Sets of code units of which every match holds one: the units accepted by a consuming
// instruction that every path from the start to Match goes through. A match starting at s then
// holds a unit of each set at s or later, so no match starts past the last one in the text.
// Patterns with backreferences, whose attempts may each cost much, stop there:
// ^(x)(?:a+a+)+y\1 on a text without y is answered at once instead of running into the work
// bound. Each set bounds the starts by its own last unit; the text decides which bound is least
// (x stands at 0 but y nowhere), so a few sets are kept, not only the rarest.
// Lookahead bodies are passed over (what they read is not part of the match); backreferences are
// followed as if they consumed nothing.
// Tested by tests/engine/required_units_test.cpp and the semantics table.
#pragma once

#include <optional>
#include <vector>

#include "engine/program/program.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

// Up to four such sets, the rarest first (single units, by how common they are in text, before
// larger sets); none when the program has no required instruction.
std::vector<CharClass> RequiredUnits(const Program& program);

// For a pattern anchored at the text's end (`$` without Multiline closes every path), whose
// matches cannot be empty: the units a match's last unit can be, those of the consuming
// instructions and backreferences from which Match is reached without consuming. A
// backreference ends with a unit of what its group's instructions accept, unless it is empty,
// in which case what comes before it ends the match: it is passed over as if it consumed
// nothing, and contributes its group's units. `^(a+)+\1$` ends with `a`: on a text ending with
// `b` it is answered at once instead of trying the group's exponentially many splits.
// Nullopt when some match may end elsewhere or be empty, or a group holds a backreference.
std::optional<CharClass> EndingUnits(const Program& program);

}  // namespace vantello::engine
