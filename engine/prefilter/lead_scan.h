// A vectorised search for the start of any of a few literals by their first three units, for
// patterns whose matches start with one of two to four rare literals (Holmes|Watson, or
// Holmes.{0,25}Watson|Watson.{0,25}Holmes). A one-unit scan for H or W stops at every capital
// H and W of the text, and each stop costs a pair test and a call; testing three positions of
// every start at once (a "packed triple": one xor and two ternary-logic instructions per
// literal and vector) stops only where a literal's first three units stand.
// Runs with AVX-512BW or AVX2 (x86-64); elsewhere, and for the last units, a scalar loop.
// Tested by tests/engine/lead_scan_test.cpp and the semantics table.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/simd/unit_scan.h"

namespace vantello::engine {

class LeadScan {
  public:
    static constexpr std::size_t kLength = 3;
    static constexpr std::size_t kMaxLeads = 4;

    // Null unless every literal has kLength units or more and their first kLength units form
    // one to kMaxLeads different leads.
    static std::shared_ptr<const LeadScan> For(const std::vector<std::u16string>& literals);

    // The first i >= from with text[i, i + kLength) one of the leads, or kNotFound.
    std::size_t Find(std::u16string_view text, std::size_t from) const;
    std::size_t Find(ScanLevel level, std::u16string_view text, std::size_t from) const;

    std::size_t count() const noexcept { return count_; }

  private:
    LeadScan() = default;
    std::size_t FindScalar(const char16_t* s, std::size_t i, std::size_t n) const;

    std::array<std::array<char16_t, kLength>, kMaxLeads> leads_{};
    std::size_t count_ = 0;
};

}  // namespace vantello::engine
