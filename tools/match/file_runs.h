// vantello-match on files: the pattern is compiled once, then each file is read and searched in
// turn and its result written as the search finds it (lines, counts, values or JSON), so that
// memory holds the subject and a constant. A file that cannot be read is reported on stderr and
// the others are still searched.
#pragma once

#include <ostream>

#include "tools/match/command_line.h"
#include "tools/match/output.h"

namespace vantello::tools {

inline constexpr int kExitMatch = 0;
inline constexpr int kExitNoMatch = 1;
inline constexpr int kExitError = 2;

// Runs `command` (any mode but JsonLines) and returns the exit status: 2 if anything failed,
// else 0 when a file matched, 1 when none did. Pattern and file errors go to `errors`; write
// failures are thrown (WriteError, OutputClosed).
int RunOnFiles(const MatchCommand& command, Output& out, std::ostream& errors);

}  // namespace vantello::tools
