// Scans for the backtracker's hot loops over a small set of unit ranges, eight units at a time:
// how far a greedy one-unit loop such as \w+ goes, and where the next attempt can start (a unit
// of the set, after \b or \B: sixty-four positions at a time). Testing eight units per step keeps
// the loop's exit out of the branch predictor's way: a word's end is found by one well-predicted
// test instead of a mispredicted one per word. SSE2 (the x86-64 baseline) where the compiler has
// it; elsewhere a portable loop with the same results. Nothing is read past the text's end. Tested
// by tests/engine/range_scan_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/simd/unit_scan.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

class UnitRanges {
  public:
    static constexpr std::size_t kMaxRanges = 4;

    // The set's ranges; false (and nothing assigned) when it has none or more than kMaxRanges.
    bool Assign(const CharClass& set);

    bool Contains(char16_t unit) const noexcept {
        for (std::size_t k = 0; k < count_; ++k)
            if (char16_t(unit - low_[k]) <= width_[k]) return true;
        return false;
    }

    // The first j in [i, n) whose unit is outside the set; n when there is none.
    std::size_t SpanEnd(const char16_t* text, std::size_t i, std::size_t n) const;
    // The first j in [i, n) whose unit is in the set; n when there is none.
    std::size_t Find(const char16_t* text, std::size_t i, std::size_t n) const;
    // The first j in [i, n) whose unit is in the set or is `unit`; n when there is none. A lazy
    // loop before a backreference passes over units until one stops it or starts the captured
    // text.
    std::size_t FindOrUnit(const char16_t* text, std::size_t i, std::size_t n, char16_t unit) const;
    // Bit k set when position base + k (below n) is in the set where \b holds (boundary) or
    // \B does, words being \w units: a block of 64 positions' answers at once, for a caller
    // that asks for the next one many times within a block (a word's start, once per word).
    // `words`, when given, receives the block's word units as bits the same way.
    std::uint64_t WordEdgeBits(const char16_t* text, std::size_t base, std::size_t n, bool boundary,
                               std::uint64_t* words = nullptr) const;
    bool IsWords() const noexcept { return words_; }  // the set is \w

  private:
    friend class LazyExitScan;

    template <std::size_t kCount>
    std::size_t SpanEndOf(const char16_t* text, std::size_t i, std::size_t n) const;
    template <std::size_t kCount>
    std::size_t FindOf(const char16_t* text, std::size_t i, std::size_t n) const;
    template <std::size_t kCount>
    std::size_t FindOrUnitOf(const char16_t* text, std::size_t i, std::size_t n,
                             char16_t unit) const;

    char16_t low_[kMaxRanges] = {};
    char16_t width_[kMaxRanges] = {};  // last - first of each range
    std::size_t count_ = 0;
    bool words_ = false;  // the set is \w
    // The same, each repeated in eight lanes for the vector tests.
    alignas(16) char16_t lane_low_[kMaxRanges][8] = {};
    alignas(16) char16_t lane_width_[kMaxRanges][8] = {};
};

// A lazy loop's exit when its continuation starts with two units (`.*?` before ` \{`): the first
// j in [i, n) where the loop stops (a unit of `stops`; with `outside`, a unit not in it) or where
// the continuation may start (a unit of `starts` followed by a unit of `second`, or by n:
// j + 1 == n); n when there is none. Units the continuation starts with but whose next unit it
// cannot take are passed over in the same vector step, not one call each. With AVX2 sixteen units
// per step. The sets, the instruction set and the sets' row count are fixed once: such a loop is
// scanned a few times per line of a log, and choosing them on each call took half as long as the
// scan itself.
class LazyExitScan {
  public:
    // False (and nothing to scan with) when a set has no range or more than
    // UnitRanges::kMaxRanges. Tests pass a level to run each.
    bool Assign(const CharClass& stops, bool outside, const CharClass& starts,
                const CharClass& second, ScanLevel level = BestScanLevel());

    std::size_t Find(const char16_t* text, std::size_t i, std::size_t n) const {
        return find_(*this, text, i, n);
    }

  private:
    using FindFn = std::size_t (*)(const LazyExitScan&, const char16_t*, std::size_t, std::size_t);
    // Sixteen units per step while seventeen are left, then FindRest.
    template <std::size_t kCount>
    static std::size_t FindAvx2(const LazyExitScan& scan, const char16_t* text, std::size_t i,
                                std::size_t n);
    // Eight units per step where SSE2 is there, then one at a time.
    static std::size_t FindRest(const LazyExitScan& scan, const char16_t* text, std::size_t i,
                                std::size_t n);

    UnitRanges stops_, starts_, second_;
    bool outside_ = false;
    FindFn find_ = &FindRest;
};

}  // namespace vantello::engine
