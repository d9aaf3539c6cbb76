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

#include <vector>

#include "engine/program/program.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

// Up to four such sets, the rarest first (single units, by how common they are in text, before
// larger sets); none when the program has no required instruction.
std::vector<CharClass> RequiredUnits(const Program& program);

}  // namespace vantello::engine
