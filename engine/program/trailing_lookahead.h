// Patterns whose lookaheads all stand at their end, as `\b\w+(?=\s+Holmes)`: such a lookahead only
// adds a condition on the text after the match, so the lazy DFA can find these matches too.
// Tested by tests/engine/semantics_test.cpp (rows that take and rows that must not take the path)
// and its TrailingLookahead test (which programs get a bounds program).
#pragma once

#include <memory>

#include "engine/program/program.h"

namespace vantello::engine {

// The bounds program of `program`, or null. It exists when every lookahead of `program` is
// positive, lies in no other lookahead, and is followed by Match alone (through Jumps at most),
// and the program has no backreferences. It is `program` with each such lookahead's body run in
// line: its LookStart becomes the GroupStart and its LookEnd the GroupEnd of one extra group
// (index group_count + 1), so that
//   - it matches from exactly the positions `program` matches from (a path of the pattern up to
//     the lookahead, then the body, is a path of the bounds program, and back), hence its
//     leftmost-first match starts where the pattern's does;
//   - its leftmost-first match takes the same path up to the lookahead as the pattern's (paths
//     are ranked by their choices in order, and the body's choices come last), so its captures
//     are the pattern's, and the extra group starts where the pattern's match ends (when unset,
//     the winning path went through no lookahead and the match ends where this one does).
// Its literal facts, DFA pool and span plan are filled by the caller; it is meant for the lazy
// DFA and SpanCaptures only (the memo layout of the backtracker is left as compiled).
std::unique_ptr<Program> TrailingLookaheadBounds(const Program& program);

}  // namespace vantello::engine
