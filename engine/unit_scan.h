// Vectorised scans over UTF-16 text for the search strategy's skip-ahead: the first position of
// one unit, of any of a few units, or of a string of units. On x86-64 the widest instruction set
// the CPU has is picked at run time (AVX-512BW, AVX2, else the SSE2 baseline); elsewhere a
// portable loop runs. Every level gives the same results and reads nothing past the text's end.
// Tested by tests/engine/unit_scan_test.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vantello::engine {

inline constexpr std::size_t kNotFound = std::u16string_view::npos;

// First i >= from with text[i] one of `units` (1 to 4 units), or kNotFound.
std::size_t FindAnyUnit(std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units);
// First i >= from where `needle` (non-empty) occurs, or kNotFound. Candidates are found by
// testing the needle's two rarest units (a static frequency guess for English and Russian
// text) together, one vector of positions per load, and only those are compared in full.
std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle);

// The instruction sets the scans above can run with, narrowest first. The functions above use
// BestScanLevel(); the overloads taking a level let tests run every level this CPU has.
enum class ScanLevel { kPortable, kSse2, kAvx2, kAvx512 };
ScanLevel BestScanLevel();
std::size_t FindAnyUnit(ScanLevel level, std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units);
std::size_t FindUnits(ScanLevel level, std::u16string_view text, std::size_t from,
                      std::u16string_view needle);

}  // namespace vantello::engine
