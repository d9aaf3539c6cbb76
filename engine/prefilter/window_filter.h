// A test that rejects candidate starts before any matcher runs, for patterns whose matches are
// short and must hold a literal past their first unit (Holmes.{0,25}Watson|Watson.{0,25}Holmes:
// at most 37 units, with Watson or Holmes six units in or more). No match starting at `start`
// can exist unless one of those literals occurs, at or past its least offset, within the
// longest match's reach; a few vectorised substring searches over that window cost less than
// running the lazy DFA across it from every occurrence of the first literal.
// A literal's positions may each accept a few units: a case-insensitive word, or the closing
// [?!.]["'] of ["'][^"']{0,30}[?!.]["'], which most quotation marks in a text lack nearby.
// The analysis works on the program: the longest path from the start to Match (no loop may
// consume), the shortest path to each literal (a run of instructions that accept at most
// UnitChoice::kMaxUnits units each), and a check that every path to Match goes through one of
// the chosen literals.
// Tested by tests/engine/window_filter_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/program/program.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {

class WindowFilter {
  public:
    static constexpr std::uint32_t kMaxWindow = 256;
    static constexpr std::size_t kMaxLiterals = 4;

    // Null unless the program's matches are at most kMaxWindow units long and every path to
    // Match goes through one of at most kMaxLiterals literals of two or more positions, each at
    // an offset of at least one unit.
    static std::shared_ptr<const WindowFilter> For(const Program& program);

    // False only if no match can start at `start`. With AVX-512BW each literal's window is
    // tested 32 starts at a time; the overload taking a level lets tests run every level.
    bool Allows(std::u16string_view text, std::size_t start) const;
    bool Allows(ScanLevel level, std::u16string_view text, std::size_t start) const;

    struct Required {
        std::vector<UnitChoice> literal;  // the units each position accepts
        std::uint32_t min_offset = 0;     // the fewest units any match has before it
    };
    const std::vector<Required>& required() const { return required_; }
    std::uint32_t max_length() const { return max_length_; }

  private:
    std::vector<Required> required_;
    std::uint32_t max_length_ = 0;
};

}  // namespace vantello::engine
