// Normalisation, negation and IgnoreCase closure of code-unit sets.
#include "engine/syntax/char_class.h"

#include <algorithm>

#include "engine/syntax/canonicalize.h"

namespace vantello::engine {

// Sorting by start lets one pass merge overlapping and touching ranges, leaving ranges_ ascending,
// disjoint and with a gap between neighbours. The methods below rely on that form, and those that
// derive a set build it through this constructor.
CharClass::CharClass(std::vector<UnitRange> ranges) {
    std::sort(ranges.begin(), ranges.end());
    for (const UnitRange& r : ranges) {
        // The + 1 also joins touching ranges, so a-c and d-f become a-f; in 32 bits an end of
        // 0xFFFF gives 0x10000 instead of wrapping to 0.
        if (!ranges_.empty() &&
            std::uint32_t(r.first) <= std::uint32_t(ranges_.back().second) + 1) {
            ranges_.back().second = std::max(ranges_.back().second, r.second);
        } else {
            ranges_.push_back(r);
        }
    }
    for (const UnitRange& r : ranges_) {
        for (std::uint32_t u = r.first; u <= r.second && u < 128; ++u)
            ascii_[u >> 6] |= std::uint64_t(1) << (u & 63);
    }
}

bool CharClass::Intersects(const CharClass& other) const noexcept {
    const auto& a = ranges_;
    const auto& b = other.ranges_;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        // The range that ends first cannot meet any later range of the other set, so dropping it
        // loses no overlap.
        if (a[i].second < b[j].first) {
            ++i;
        } else if (b[j].second < a[i].first) {
            ++j;
        } else {
            return true;
        }
    }
    return false;
}

// One comparison is enough because touching ranges are merged, so the full set has a single form.
bool CharClass::IsAll() const noexcept {
    return ranges_.size() == 1 && ranges_[0].first == 0 && ranges_[0].second == 0xFFFF;
}

bool CharClass::ContainsSlow(char16_t unit) const noexcept {
    // The first range whose end is >= unit decides.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), unit,
                               [](const UnitRange& r, char16_t u) { return r.second < u; });
    return it != ranges_.end() && it->first <= unit;
}

CharClass CharClass::Negated() const {
    std::vector<UnitRange> out;
    // First unit not yet covered. It is wider than a unit because a range ending at 0xFFFF moves
    // it to 0x10000, which suppresses the tail range; an empty set yields 0-0xFFFF.
    std::uint32_t next = 0;
    for (const UnitRange& r : ranges_) {
        if (r.first > next) out.emplace_back(char16_t(next), char16_t(r.first - 1));
        next = std::uint32_t(r.second) + 1;
    }
    if (next <= 0xFFFF) out.emplace_back(char16_t(next), char16_t(0xFFFF));
    return CharClass(std::move(out));
}

CharClass CharClass::CaseClosed() const {
    // Only units with case equivalents can add anything; visit those inside the set.
    std::vector<UnitRange> out = ranges_;
    const auto units = UnitsWithCaseEquivalents();
    for (const UnitRange& r : ranges_) {
        // Equivalents are added as one-unit ranges, unsorted and possibly repeated, for the
        // constructor to merge. One pass closes the set, since each unit lists its whole orbit.
        auto it = std::lower_bound(units.begin(), units.end(), r.first);
        for (; it != units.end() && *it <= r.second; ++it)
            for (char16_t e : CaseEquivalents(*it)) out.emplace_back(e, e);
    }
    return CharClass(std::move(out));
}

std::vector<UnitRange> ClassEscapeRanges(char16_t letter) {
    std::vector<UnitRange> base;
    switch (letter) {
        case 'd':
        case 'D':
            base = {{u'0', u'9'}};
            break;
        case 'w':
        case 'W':
            base = {{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
            break;
        default:
            base = {{u'\t', u'\r'}, {u' ', u' '}};
            break;  // \t \n \v \f \r and space
    }
    if (letter == 'D' || letter == 'W' || letter == 'S') return CharClass(base).Negated().ranges();
    return base;
}

std::vector<UnitRange> DotRanges() {
    return {{0, u'\n' - 1}, {u'\n' + 1, 0xFFFF}};
}

}  // namespace vantello::engine
