// The result lines of a test run, as the window lists them and vantello-match prints them:
// "[n] value" per match, then ten blanks and "[n] value" per sub-match (the value added to the
// prefix by the variant addition, so an Empty sub-match leaves the line ending in "] " and a
// Null one fails the conversion to text), and "-- rien --" alone when nothing matched.
// The result objects are used in one fixed order: the count once, each match fetched twice
// (for its value, then for its sub-matches), each sub-match count once, the count again at
// the end.
#pragma once

#include <functional>
#include <string>

#include "regex_layer/regex_interfaces.h"

namespace ResultLines {

using Emit = std::function<void(const std::u16string& line)>;

// Hands each line of `matches` to `emit` as soon as it is formed, so that a failure midway
// leaves the earlier lines emitted. Returns the number of matches.
int EmitLines(VBScriptRegex::IMatchCollection& matches, const Emit& emit);

// Searches `subject` (every match, or the first only) and emits its lines.
int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const Emit& emit);

// Which match (and sub-match) a line of the list stands for, read back from the line format.
struct LinePlace {
    int match = -1;     // -1: not a numbered line ("-- rien --")
    int subMatch = -1;  // -1: the match line itself
};
// `lineAt(r)` gives the text of row r; a sub-match line's match is the nearest match line above.
LinePlace Locate(const std::function<std::u16string(int row)>& lineAt, int row);

}  // namespace ResultLines
