// Compiler: syntax tree -> program. Repetitions are expanded into copies and loops (no counters
// at run time; nested counted repeats of one unit are folded into one, see compiler.cpp),
// IgnoreCase is resolved into the instructions and classes, and the memoisation layout of the
// backtracker is laid out. Tested through tests/engine/*.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/program/program.h"
#include "engine/syntax/parser.h"

namespace vantello::engine {

// Programs larger than this fail with Error(kErrOutOfMemory): huge counted repetitions
// such as (a{1000}){1000}{1000} would otherwise exhaust memory.
inline constexpr std::size_t kMaxProgramSize = std::size_t(1) << 21;

// Loops that can match empty, nested deeper than this, fail with Error(kErrSyntax) at the
// quantifier that goes too deep: matching them costs the square of their depth.
inline constexpr std::uint32_t kMaxNullableLoopNesting = 1000;

struct CompileOptions {
    // The caller promises that no subject is longer than this: a counted repeat of a body that
    // cannot match empty, bounded at this count or more, then compiles as the open repeat (the
    // subject leaves no room for that many iterations). Keeps `[a-z]{1,100000}` a two-instruction
    // loop for a subject of a few thousand units.
    std::uint32_t count_cap = Node::kUnbounded;
    // Instructions that copies of repeated bodies may add, all repeats together; past it repeats
    // run as counters (compiler.cpp). The default is the largest program, so that every pattern
    // whose copies fit keeps the linear matchers (counters run in the backtracker alone, under
    // the work bound). Tests set 0 to run every repeat of two or more copies as a counter and
    // compare it with its copies.
    std::uint64_t expansion_budget = kMaxProgramSize;
};

// The expansion budget Pattern::Compile gives a pattern of this length: a small base plus a few
// instructions per unit of pattern text, so that a compile costs time linear in the pattern's
// length whatever its counts (a{2000000} compiles as a counter in microseconds). A search that
// would run the copies on a subject long enough to hold a match compiles them then, with the
// full budget (Pattern::ProgramFor).
inline std::uint64_t EagerExpansionBudget(std::size_t pattern_length) {
    constexpr std::uint64_t kBase = 4096, kPerUnit = 16;
    return std::min<std::uint64_t>(kMaxProgramSize, kBase + kPerUnit * pattern_length);
}

std::unique_ptr<Program> CompileTree(const ParsedPattern& pattern, unsigned flags,
                                     const CompileOptions& options = {});

}  // namespace vantello::engine
