// A vector screen in front of the prefilter's pair test (LiteralFacts::pairs), for patterns with
// many possible first units but few first two units: month names in any case, day numbers
// (dates), alternations of case-insensitive words. The pair test looks up a bit per position,
// one position at a time; the screen tests sixteen positions at once for "the unit is one a
// match can start with, and the next one a unit that can follow it" (first units grouped in
// eight buckets by what may follow them, looked up by nibble as in Teddy's multi-literal
// search), and hands only the positions that pass to the pair test. Units outside ASCII
// pass the screen (the pair test decides for them), so it never drops a candidate the pair test
// would keep. Runs with AVX2 (x86-64); elsewhere, and for the last units, the pair test alone.
// Tested by tests/engine/pair_screen_test.cpp and the semantics table.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/simd/unit_scan.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

class PairScreen {
  public:
    // Null when the pair bits are empty, or no ASCII pair can start a match.
    static std::shared_ptr<const PairScreen> For(const CharClass& first_units,
                                                 const std::vector<std::uint64_t>& pairs);

    // The first i >= from with i + 1 < text.size() that passes the screen and `test(i)`, or
    // kNotFound. `test` is the full pair test; the screen only skips positions it would fail.
    template <typename Test>
    std::size_t Find(ScanLevel level, std::u16string_view text, std::size_t from,
                     Test&& test) const {
        const std::size_t n = text.size();
        std::size_t i = from;
        if (level >= ScanLevel::kAvx2) {
            for (; i + 17 <= n; i += 16) {
                for (unsigned pass = Passing(text.data() + i); pass != 0; pass &= pass - 1) {
                    const std::size_t at = i + std::size_t(std::countr_zero(pass));
                    if (test(at)) return at;
                }
            }
        }
        for (; i + 1 < n; ++i)
            if (test(i)) return i;
        return kNotFound;
    }

  private:
    PairScreen() = default;
    // Of the positions at..at+15 (the units at..at+16 are read), those that pass the screen,
    // one bit each. AVX2 only.
    unsigned Passing(const char16_t* at) const;

    // Per nibble of an ASCII unit (low, high), the buckets of first units (second units) with
    // that nibble: first units that may be followed by the same ASCII units share a bucket,
    // and a bucket's second units are those. A unit is in a bucket (a superset) when both its
    // nibbles' entries have the bucket's bit.
    alignas(16) std::uint8_t first_low_[16] = {};
    alignas(16) std::uint8_t first_high_[16] = {};
    alignas(16) std::uint8_t second_low_[16] = {};
    alignas(16) std::uint8_t second_high_[16] = {};
};

}  // namespace vantello::engine
