// Sets of UTF-16 code units: the compiled form of classes, class escapes and '.'.
// Tested by tests/engine/semantics_test.cpp.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vantello::engine {

using UnitRange = std::pair<char16_t, char16_t>;  // inclusive [first, second]

// A set of code units as sorted, disjoint, non-adjacent ranges, with a bitmap for ASCII.
class CharClass {
  public:
    CharClass() = default;
    explicit CharClass(std::vector<UnitRange> ranges);  // any order, may overlap

    bool Contains(char16_t unit) const noexcept {
        if (unit < 128) return (ascii_[unit >> 6] >> (unit & 63)) & 1;
        return ContainsSlow(unit);
    }
    const std::vector<UnitRange>& ranges() const noexcept { return ranges_; }
    bool empty() const noexcept { return ranges_.empty(); }
    bool IsAll() const noexcept;
    // Whether some unit is in both sets.
    bool Intersects(const CharClass& other) const noexcept;

    CharClass Negated() const;
    // The set of units u whose canonical form equals that of some member: what a class matches
    // under IgnoreCase, so that matching needs no canonicalization at run time.
    CharClass CaseClosed() const;

  private:
    bool ContainsSlow(char16_t unit) const noexcept;
    std::vector<UnitRange> ranges_;
    std::uint64_t ascii_[2] = {0, 0};
};

// The class escapes \d \D \w \W \s \S and '.', as ranges. `letter` is one of "dDwWsS".
std::vector<UnitRange> ClassEscapeRanges(char16_t letter);
std::vector<UnitRange> DotRanges();
// True for a word character of \b and \w: [A-Za-z0-9_].
inline bool IsWordUnit(char16_t u) noexcept {
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
// True for a line break of Multiline ^ and $: \n or \r.
inline bool IsLineBreak(char16_t u) noexcept {
    return u == u'\n' || u == u'\r';
}

}  // namespace vantello::engine
