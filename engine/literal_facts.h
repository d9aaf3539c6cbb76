// Literal facts: what every match must look like at its start, derived from the program at
// compile time for the search strategy's skip-ahead.
#pragma once

#include "engine/program.h"

namespace vantello::engine {

LiteralFacts ComputeLiteralFacts(const Program& program);

}  // namespace vantello::engine
