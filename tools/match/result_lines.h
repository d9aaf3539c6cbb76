// The result lines of a test run, formed exactly as the window forms them: "[n] value" per match,
// then ten blanks and "[n] value" per sub-match (the value added to the prefix by the variant
// addition, so an Empty sub-match leaves the line ending in "] "), and "-- rien --" alone when
// nothing matched. The layer is called in the window's order.
#pragma once

#include <functional>
#include <string>

#include "regex_layer/regex_interfaces.h"

namespace vantello::tools {

// Hands each line to `emit` as soon as it is formed (a failure midway leaves the earlier lines
// emitted, as in the window's list). Returns the number of matches.
int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const std::function<void(const std::u16string&)>& emit);

}  // namespace vantello::tools
