// Vectorised scans over UTF-16 text for the search strategy's skip-ahead: the first position of
// one unit, of any of a few units, of a string of units, or of a string of unit choices (a
// case-insensitive literal, choice_finder.cpp). On x86-64 the widest instruction set
// the CPU has is picked at run time (AVX-512BW, AVX2, else the SSE2 baseline); elsewhere a
// portable loop runs. Every level gives the same results and reads nothing past the text's end.
// Tested by tests/engine/unit_scan_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantello::engine {

inline constexpr std::size_t kNotFound = std::u16string_view::npos;

// The instruction sets the scans below can run with, narrowest first (BestScanLevel()).
enum class ScanLevel { kPortable, kSse2, kAvx2, kAvx512 };

// First i >= from with text[i] one of `units` (1 to 4 units), or kNotFound.
std::size_t FindAnyUnit(std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units);
// First i >= from where `needle` (non-empty) occurs, or kNotFound. Candidates are found by
// testing the needle's two rarest units (a static frequency guess for English and Russian
// text) together, one vector of positions per load, and only those are compared in full.
std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle);

// One position of a needle whose units may vary: any of `units[0..count)` (1 to 4 units, a unit
// and its case variants or a small class) is accepted there.
struct UnitChoice {
    static constexpr std::size_t kMaxUnits = 4;
    char16_t units[kMaxUnits] = {};
    std::uint8_t count = 0;

    bool Accepts(char16_t unit) const noexcept {
        for (std::size_t k = 0; k < count; ++k)
            if (units[k] == unit) return true;
        return false;
    }
    // Choices built the same way (units in order, the rest zero) are equal when they accept alike.
    friend bool operator==(const UnitChoice&, const UnitChoice&) = default;
};
// A case-insensitive substring search: the first i >= from where every position k of the needle
// holds a unit that needle[k] accepts. Candidates come from the two positions whose units are
// rarest in all (a "packed pair": both positions of a vector of starts tested at once; a
// position's two case variants that differ in one bit, as ASCII and most Cyrillic and Greek
// letters do, cost one or-and-compare), and only those are compared in full. The two positions
// and their tests are picked once, when the finder is made.
class ChoiceFinder {
  public:
    // One lane test: (unit | mask) == value.
    struct LaneTest {
        char16_t mask, value;
    };

    // `needle` (non-empty) must outlive the finder.
    explicit ChoiceFinder(std::span<const UnitChoice> needle);

    std::size_t Find(std::u16string_view text, std::size_t from) const;
    std::size_t Find(ScanLevel level, std::u16string_view text, std::size_t from) const;

    // The needle positions tested first (the same position twice for a one-position needle).
    std::size_t first_position() const noexcept { return r1_; }
    std::size_t second_position() const noexcept { return r2_; }

  private:
    std::span<const UnitChoice> needle_;
    std::size_t r1_ = 0, r2_ = 0;
    // The tests of positions r1 and r2, each list padded to `tests_` with its last test.
    LaneTest t1_[UnitChoice::kMaxUnits] = {}, t2_[UnitChoice::kMaxUnits] = {};
    std::size_t tests_ = 1;
};

// The functions above use BestScanLevel(); the overloads taking a level let tests run every level
// this CPU has.
ScanLevel BestScanLevel();

// Caps BestScanLevel() on this thread while it lives (SearchLimits::scan_level: tests run the
// search's scans at every level the machine has).
class ScanLevelCap {
  public:
    explicit ScanLevelCap(ScanLevel cap);
    ~ScanLevelCap();
    ScanLevelCap(const ScanLevelCap&) = delete;
    ScanLevelCap& operator=(const ScanLevelCap&) = delete;

  private:
    bool active_;  // the cap is below the machine's level
    ScanLevel previous_ = ScanLevel::kAvx512;
};
// A guess of how common `unit` is in ordinary English or Russian text: higher is more common
// (only the order matters). Picks the positions the substring searches test first.
std::uint16_t UnitFrequency(char16_t unit);
std::size_t FindAnyUnit(ScanLevel level, std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units);
std::size_t FindUnits(ScanLevel level, std::u16string_view text, std::size_t from,
                      std::u16string_view needle);

}  // namespace vantello::engine
