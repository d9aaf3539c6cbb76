// One run of vantello-match on the command line: the result lines (or, with -r, the replaced
// text) on `out`. Returns the exit status: 0 when the pattern matched, 1 when it did not.
// Failures are thrown; the caller shows them as the window would.
#pragma once

#include <ostream>
#include <string>

#include "tools/match/command_line.h"

namespace vantello::tools {

int RunOnce(const MatchCommand& command, std::u16string_view subject, std::ostream& out);

}  // namespace vantello::tools
