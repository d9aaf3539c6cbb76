// Compiler: syntax tree -> program. Repetitions are expanded into copies and loops (no counters
// at run time), IgnoreCase is resolved into the instructions and classes, and the memoisation
// layout of the backtracker is laid out. Tested through tests/engine/*.
#pragma once

#include <memory>

#include "engine/parser.h"
#include "engine/program.h"

namespace vantello::engine {

// Programs larger than this fail with Error(kErrOutOfMemory): huge counted repetitions
// such as (a{1000}){1000}{1000} would otherwise exhaust memory.
inline constexpr std::size_t kMaxProgramSize = std::size_t(1) << 21;

// Loops that can match empty, nested deeper than this, fail with Error(kErrSyntax) at the
// quantifier that goes too deep: matching them costs the square of their depth.
inline constexpr std::uint32_t kMaxNullableLoopNesting = 1000;

std::unique_ptr<Program> CompileTree(const ParsedPattern& pattern, unsigned flags);

}  // namespace vantello::engine
