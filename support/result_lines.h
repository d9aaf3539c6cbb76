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

// Which match (and sub-match) a line of the list stands for.
struct LinePlace {
    int match = -1;     // -1: not a numbered line ("-- rien --")
    int subMatch = -1;  // -1: the match line itself
    bool operator==(const LinePlace&) const = default;
};

using Emit = std::function<void(const std::u16string& line)>;
// The same with the line's place, which the run knows as it forms the line.
using EmitAt = std::function<void(const std::u16string& line, LinePlace place)>;

// Hands each line of `matches` to `emit` as soon as it is formed, so that a failure midway
// leaves the earlier lines emitted. Returns the number of matches.
int EmitLines(VBScriptRegex::IMatchCollection& matches, const Emit& emit);
int EmitLinesAt(VBScriptRegex::IMatchCollection& matches, const EmitAt& emit);

// The prefix of a match line ("[12] ") or of a sub-match line (ten blanks, "[3] "), appended
// to `out`; a line is its prefix followed by the value.
void AppendMatchPrefix(std::u16string& out, int match);
void AppendSubMatchPrefix(std::u16string& out, int subMatch);

// Searches `subject` (every match, or the first only) and emits its lines.
int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const Emit& emit);

// The place of a line read back from the line format, for lines whose place was not kept:
// `lineAt(r)` gives the text of row r; a sub-match line's match is the nearest match line above.
LinePlace Locate(const std::function<std::u16string(int row)>& lineAt, int row);

}  // namespace ResultLines
