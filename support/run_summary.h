#pragma once
// The one-line summary shown after a successful run: how many matches and how long the run
// took, in French ("3 185 761 correspondances · 4,2 s", "aucune correspondance · 2 ms").
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace RunSummary {

// Thousands are grouped by no-break spaces (U+00A0), so the number never splits across lines.
std::u16string MatchCount(std::int64_t matches);
// Under a second in whole milliseconds ("< 1 ms" below half a millisecond); from a second on
// in seconds with one decimal and a decimal comma.
std::u16string Duration(std::chrono::nanoseconds elapsed);
// Both, joined by " · ".
// While a long run lists its lines: "1 204 311 correspondances…".
std::u16string ListedSoFar(std::int64_t matches);
// A run stopped before its end: "arrêté après 1 204 311 correspondances".
std::u16string StoppedAfter(std::int64_t matches);
// Appended to the count line once the pattern, the subject or an option changed after the run.
inline constexpr std::u16string_view kOutOfDate = u"modifié depuis le test";

std::u16string Line(std::int64_t matches, std::chrono::nanoseconds elapsed);

}  // namespace RunSummary
