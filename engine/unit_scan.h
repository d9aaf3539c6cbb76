// Vectorised scans over UTF-16 text for the search strategy's skip-ahead: the first position of
// one unit, of any of a few units, or of a string of units. SSE2 (baseline on x86-64) with a
// portable fallback elsewhere; same results either way. Tested by tests/engine/unit_scan_test.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vantello::engine {

inline constexpr std::size_t kNotFound = std::u16string_view::npos;

// First i >= from with text[i] == unit, or kNotFound.
std::size_t FindUnit(std::u16string_view text, std::size_t from, char16_t unit);
// First i >= from with text[i] one of `units` (1 to 4 units), or kNotFound.
std::size_t FindAnyUnit(std::u16string_view text, std::size_t from, std::span<const char16_t> units);
// First i >= from where `needle` (non-empty) occurs, or kNotFound. Candidates are found by
// testing the needle's two rarest units (static frequency guess) together, 16 or 8 positions
// at a time.
std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle);

}  // namespace vantello::engine
