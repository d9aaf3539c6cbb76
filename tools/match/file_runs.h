// vantello-match on files: the pattern is compiled once, then each file (directories walked, see
// file_walk.h) is read and searched in turn and its result written as the search finds it
// (lines, counts, values, names, replaced text or JSON), so that memory holds the subject and a
// constant. A file that cannot be read is reported on stderr and the others are still searched.
#pragma once

#include <ostream>

#include "tools/match/command_line.h"
#include "tools/match/output.h"

namespace vantello::tools {

inline constexpr int kExitMatch = 0;
inline constexpr int kExitNoMatch = 1;
inline constexpr int kExitError = 2;

// Runs `command` (any mode but JsonLines) and returns the exit status: 2 if anything failed
// (with -q: unless something matched), else 0 when a file matched, 1 when none did. Pattern and
// file errors go to `errors`; write failures are thrown (WriteError, OutputClosed). `colored`:
// matches, names and line numbers in ANSI colours.
int RunOnFiles(const MatchCommand& command, Output& out, std::ostream& errors, bool colored);

}  // namespace vantello::tools
