// Patterns that are one unit class repeated greedily at least `min` times and nothing else
// (\w+, \d{2,}, [a-z]+, x+): the leftmost-first match is the first run of `min` or more units
// of the class at or after the search's start, taken whole (a shorter run holds no start of a
// match, and greedy iteration with nothing after it takes every unit of the run). So the match
// is found by a scan, without a matcher or the DFA's fixed cost per match; global searches of
// many short matches (every word of a text) gain the most. With AVX2 the scan tests sixteen ASCII
// units at a time against the class's ASCII bitmap. A block with other units goes, for a class
// of up to four ranges and no ASCII unit (a CJK block),
// to a scan of eight units at a time against its ranges (range_scan.h) up to the run's or the
// gap's end, which also serves CPUs without AVX2; for other classes, and without SSE2, units
// are tested one at a time.
// Tested by tests/engine/class_run_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/program/program.h"
#include "engine/simd/range_scan.h"
#include "engine/simd/unit_scan.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

class ClassRun {
  public:
    // The run of `program` if it has this shape: min copies of one kClass or kChar instruction,
    // the last one looped by a greedy Split, then Match; no groups.
    static std::optional<ClassRun> Of(const Program& program);

    // The first run of at least min units of the class at or after `from`: [start, end).
    bool Find(std::u16string_view subject, std::size_t from, std::size_t& start,
              std::size_t& end) const;
    // The same at a given level (tests run every level the CPU has).
    bool Find(ScanLevel level, std::u16string_view subject, std::size_t from, std::size_t& start,
              std::size_t& end) const;

  private:
    ClassRun(CharClass units, std::size_t min);

    // The first i >= from whose unit is in the class (inside = false) or is not (inside = true),
    // or n.
    std::size_t Skip(ScanLevel level, const char16_t* text, std::size_t from, std::size_t n,
                     bool inside) const;
    std::size_t SkipPortable(const char16_t* text, std::size_t from, std::size_t n,
                             bool inside) const;
    std::size_t SkipRanges(const char16_t* text, std::size_t from, std::size_t n,
                           bool inside) const;
    std::size_t SkipAvx2(const char16_t* text, std::size_t from, std::size_t n, bool inside) const;

    CharClass units_;
    std::size_t min_;
    // Classes of up to four ranges with units past ASCII: their vector range scan.
    std::optional<UnitRanges> ranges_;
    // Per low nibble of an ASCII unit: bit h set when unit 16h + nibble is in the class.
    alignas(16) std::uint8_t ascii_rows_[16] = {};
};

}  // namespace vantello::engine
