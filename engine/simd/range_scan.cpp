/*
 * Scans UTF-16 text for units inside or outside a set of a few ranges, with vector loops and a
 * scalar tail that gives the same answers. UnitRanges::Assign turns a class into range starts and
 * widths, kept both as scalars and as eight-lane rows, and the scans read these, so it has to
 * succeed first. Each public scan picks the template instantiation for the set's range count, then
 * tests blocks of units and locates the first matching lane. LazyExitScan combines three such sets
 * to find where a run may be left, through a function pointer chosen when it is assigned.
 * WordEdgeBits answers for up to 64 positions at once as a bit mask.
 */
#include "engine/simd/range_scan.h"

#include <algorithm>
#include <bit>

#include "engine/simd/count_dispatch.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_RANGE_SCAN_AVX2 1
#endif

namespace vantello::engine {

// Returns false, with the object unchanged, when the class has no ranges or more than kMaxRanges.
bool UnitRanges::Assign(const CharClass& set) {
    const auto& ranges = set.ranges();
    if (ranges.empty() || ranges.size() > kMaxRanges) return false;
    count_ = ranges.size();
    for (std::size_t k = 0; k < count_; ++k) {
        low_[k] = ranges[k].first;
        // The width is the distance to the last unit, which is included: a-z gives 25 and a single
        // unit gives 0.
        width_[k] = char16_t(ranges[k].second - ranges[k].first);
    }
    // Built once, on the first call that gets here. words_ is a shortcut: a set whose range list
    // differs from this one goes through the general range test instead.
    static const CharClass kWords(ClassEscapeRanges(u'w'));
    words_ = ranges == kWords.ranges();
    // The vector rows past the set's ranges repeat the first: a test over more rows than the set
    // has gives the same answer, so scans over several sets test as many rows of each.
    for (std::size_t k = 0; k < kMaxRanges; ++k)
        for (std::size_t lane = 0; lane < 8; ++lane) {
            // With two ranges, rows 2 and up hold range 0 again, so no row is ever left unset.
            lane_low_[k][lane] = low_[k < count_ ? k : 0];
            lane_width_[k][lane] = width_[k < count_ ? k : 0];
        }
    return true;
}

namespace {

#if defined(__SSE2__)

__m128i Load(const char16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// All ones in the lanes of `v` whose unit is in one of the first kCount ranges: u is in
// [low, low + width] when u - low (wrapping) saturates to 0 once width is subtracted.
template <std::size_t kCount>
__m128i In(__m128i v, const char16_t (*low)[8], const char16_t (*width)[8],
           std::size_t count = kCount) {
    // For 0-9 (low '0', width 9): '5' gives 5, which saturates to 0, a hit; ':' gives 10, which
    // leaves 1, a miss; '/' wraps to 0xFFFF, which leaves far more than 0, a miss.
    const __m128i zero = _mm_setzero_si128();
    __m128i in = zero;
    // The run-time count lets one instantiation serve sets of different sizes, stopping after a
    // set's own rows.
    for (std::size_t k = 0; k < kCount && k < count; ++k) {
        // This is an aligned load, so the lane arrays must start on a 16-byte boundary; each row
        // is 16 bytes, which keeps the later rows aligned too.
        const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(low[k]));
        const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(width[k]));
        in = _mm_or_si128(in, _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, l), w), zero));
    }
    return in;
}

// All ones in the lanes of `v` whose unit is a word unit ([0-9A-Z_a-z]): setting bit 5 maps
// A-Z onto a-z and no other unit into a-z, so three tests do the work of four ranges.
__m128i InWords(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    auto in = [&](__m128i u, char16_t low, char16_t width) {
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(u, _mm_set1_epi16(std::int16_t(low))),
                                              _mm_set1_epi16(std::int16_t(width))),
                               zero);
    };
    const __m128i letters = in(_mm_or_si128(v, _mm_set1_epi16(0x20)), 'a', 25);
    // Digits and the underscore are tested on the original units: with bit 5 set, the control unit
    // 0x10 would become 0x30, which is '0'.
    const __m128i digits = in(v, '0', 9);
    return _mm_or_si128(_mm_or_si128(letters, digits), _mm_cmpeq_epi16(v, _mm_set1_epi16('_')));
}

// The first lane set in `mask` (two bits per lane, from _mm_movemask_epi8).
std::size_t FirstLane(unsigned mask) {
    // The mask must not be zero. A mask of 0x0030 has its lowest bit at 4, which is lane 2.
    return std::size_t(std::countr_zero(mask)) / 2;
}

#endif

}  // namespace

// Returns the index of the first unit outside the set, or n when the run reaches the end. kCount
// must be the set's own count for the fewest tests.
template <std::size_t kCount>
std::size_t UnitRanges::SpanEndOf(const char16_t* text, std::size_t i, std::size_t n) const {
#if defined(__SSE2__)
    // This loop leaves fewer than eight units, so the general vector loop below is then skipped
    // and the scalar loop finishes.
    if (words_) {
        for (; i + 8 <= n; i += 8) {
            // The movemask fills only the low 16 bits, so its complement has the upper ones set;
            // without the cut, a block wholly inside the set would look like a miss.
            const unsigned out = ~unsigned(_mm_movemask_epi8(InWords(Load(text + i)))) & 0xFFFF;
            if (out) return i + FirstLane(out);
        }
    }
    for (; i + 8 <= n; i += 8) {
        const __m128i in = In<kCount>(Load(text + i), lane_low_, lane_width_);
        const unsigned out = ~unsigned(_mm_movemask_epi8(in)) & 0xFFFF;
        if (out) return i + FirstLane(out);
    }
#endif
    while (i < n && Contains(text[i])) ++i;
    return i;
}

// The reverse of SpanEndOf: a lane inside the set ends the scan, so the mask needs no complement.
// Returns n when no unit is in the set.
template <std::size_t kCount>
std::size_t UnitRanges::FindOf(const char16_t* text, std::size_t i, std::size_t n) const {
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i in = In<kCount>(Load(text + i), lane_low_, lane_width_);
        const unsigned mask = unsigned(_mm_movemask_epi8(in));
        if (mask) return i + FirstLane(mask);
    }
#endif
    while (i < n && !Contains(text[i])) ++i;
    return i;
}

// Stops at a unit of the set or at `unit`, whichever comes first, in a single pass; returns n when
// neither occurs.
template <std::size_t kCount>
std::size_t UnitRanges::FindOrUnitOf(const char16_t* text, std::size_t i, std::size_t n,
                                     char16_t unit) const {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(std::int16_t(unit));
    for (; i + 8 <= n; i += 8) {
        const __m128i here = Load(text + i);
        const __m128i hit =
            _mm_or_si128(In<kCount>(here, lane_low_, lane_width_), _mm_cmpeq_epi16(here, want));
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        if (mask) return i + FirstLane(mask);
    }
#endif
    while (i < n && text[i] != unit && !Contains(text[i])) ++i;
    return i;
}

#if defined(VANTELLO_RANGE_SCAN_AVX2)

namespace {

// The first kCount rows of a set, each broadcast to sixteen lanes.
template <std::size_t kCount>
struct RowsAvx2 {
    __m256i low[kCount], width[kCount];
};

// The target attribute allows AVX2 instructions here whatever the rest of the build uses, so this
// may run only after a check of the machine, which LazyExitScan::Assign makes.
template <std::size_t kCount>
__attribute__((target("avx2"))) inline RowsAvx2<kCount> LoadRowsAvx2(const char16_t (*low)[8],
                                                                     const char16_t (*width)[8]) {
    RowsAvx2<kCount> rows;
    for (std::size_t k = 0; k < kCount; ++k) {
        rows.low[k] =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low[k])));
        rows.width[k] =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(width[k])));
    }
    return rows;
}

// All ones in the lanes of `v` whose unit is in one of the rows.
template <std::size_t kCount>
__attribute__((target("avx2"))) inline __m256i InAvx2(__m256i v, const RowsAvx2<kCount>& rows) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i in = zero;
    for (std::size_t k = 0; k < kCount; ++k)
        in = _mm256_or_si256(
            in, _mm256_cmpeq_epi16(
                    _mm256_subs_epu16(_mm256_sub_epi16(v, rows.low[k]), rows.width[k]), zero));
    return in;
}

}  // namespace

// As many rows of each set as the largest has (the others' rows repeat their first), held in
// registers for the whole scan.
template <std::size_t kCount>
__attribute__((target("avx2"))) std::size_t LazyExitScan::FindAvx2(const LazyExitScan& scan,
                                                                   const char16_t* text,
                                                                   std::size_t i, std::size_t n) {
    // XOR with all ones inverts the stop test, so that units outside `stops_` end the scan; XOR
    // with zero leaves it as it is.
    const __m256i flip = scan.outside_ ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
    const RowsAvx2<kCount> stop_rows =
        LoadRowsAvx2<kCount>(scan.stops_.lane_low_, scan.stops_.lane_width_);
    const RowsAvx2<kCount> start_rows =
        LoadRowsAvx2<kCount>(scan.starts_.lane_low_, scan.starts_.lane_width_);
    const RowsAvx2<kCount> second_rows =
        LoadRowsAvx2<kCount>(scan.second_.lane_low_, scan.second_.lane_width_);
    // Seventeen units are needed, not sixteen: the second load starts one unit later and reads up
    // to text[i + 16].
    for (; i + 17 <= n; i += 16) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 1));
        const __m256i stop = _mm256_xor_si256(InAvx2(here, stop_rows), flip);
        const __m256i start = InAvx2(here, start_rows);
        const __m256i follow = InAvx2(next, second_rows);
        const __m256i exit = _mm256_or_si256(stop, _mm256_and_si256(start, follow));
        const unsigned mask = unsigned(_mm256_movemask_epi8(exit));
        if (mask) return i + std::size_t(std::countr_zero(mask)) / 2;
    }
    return FindRest(scan, text, i, n);
}

#endif

// False means that one of the classes did not fit. The sets before it may already be replaced
// while `outside_` keeps its old value, so callers must heed the result.
bool LazyExitScan::Assign(const CharClass& stops, bool outside, const CharClass& starts,
                          const CharClass& second, ScanLevel level) {
    find_ = &FindRest;
    if (!stops_.Assign(stops) || !starts_.Assign(starts) || !second_.Assign(second)) return false;
    outside_ = outside;
#if defined(VANTELLO_RANGE_SCAN_AVX2)
    // Both the level asked for and the machine must reach AVX2; otherwise `find_` stays at
    // FindRest, which then does the whole scan.
    if (level >= ScanLevel::kAvx2 && BestScanLevel() >= ScanLevel::kAvx2) {
        const std::size_t rows = std::max({stops_.count_, starts_.count_, second_.count_});
        find_ = WithCount(rows, [](auto k) -> FindFn { return &FindAvx2<k()>; });
    }
#else
    (void)level;
#endif
    return true;
}

// Finds the first exit: a stop unit (or a non-stop one when `outside_`), or a start unit followed
// by a second unit. It serves both as the full scan without AVX2 and as the tail of FindAvx2.
std::size_t LazyExitScan::FindRest(const LazyExitScan& scan, const char16_t* text, std::size_t i,
                                   std::size_t n) {
    const UnitRanges& stops = scan.stops_;
    const UnitRanges& starts = scan.starts_;
    const UnitRanges& second = scan.second_;
#if defined(__SSE2__)
    const __m128i flip = scan.outside_ ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    // Nine units, since the load of the following units reaches text[i + 8].
    for (; i + 9 <= n; i += 8) {
        const __m128i here = Load(text + i);
        const __m128i stop =
            _mm_xor_si128(In<4>(here, stops.lane_low_, stops.lane_width_, stops.count_), flip);
        const __m128i start = In<4>(here, starts.lane_low_, starts.lane_width_, starts.count_);
        const __m128i next =
            In<4>(Load(text + i + 1), second.lane_low_, second.lane_width_, second.count_);
        const __m128i exit = _mm_or_si128(stop, _mm_and_si128(start, next));
        const unsigned mask = unsigned(_mm_movemask_epi8(exit));
        if (mask) return i + FirstLane(mask);
    }
#endif
    // A start unit that is the last of the text counts as an exit with nothing after it. The
    // vector loops always leave the last unit to this loop, so that case is decided here alone.
    for (; i < n; ++i)
        if (stops.Contains(text[i]) != scan.outside_ ||
            (starts.Contains(text[i]) && (i + 1 == n || second.Contains(text[i + 1]))))
            return i;
    return n;
}

// Bit k of the result is set when text[base + k] is in the set and a word edge lies just before
// it, or no edge when `boundary` is false. For "a b" from 0 with the word set and `boundary`:
// words is 101, before is 1010, edge is 1111, and the result is 101, positions 0 and 2.
std::uint64_t UnitRanges::WordEdgeBits(const char16_t* text, std::size_t base, std::size_t n,
                                       bool boundary, std::uint64_t* word_bits) const {
    // `base` must not be past n, or the subtraction wraps. At base == n the count is 0 and so is
    // the result.
    const std::size_t count = std::min<std::size_t>(64, n - base);
    std::uint64_t words = 0, in = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen units per step: the two halves' lane masks packed to one bit per unit.
    for (; k + 16 <= count; k += 16) {
        const __m128i low = Load(text + base + k), high = Load(text + base + k + 8);
        const __m128i word_low = InWords(low), word_high = InWords(high);
        // Signed saturation packs a lane of all ones to the byte 0xFF and a zero lane to 0, in
        // order, so the movemask yields one bit per unit.
        words |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(word_low, word_high))))
                 << k;
        if (!words_) {
            const __m128i in_low =
                WithCount(count_, [&](auto c) { return In<c()>(low, lane_low_, lane_width_); });
            const __m128i in_high =
                WithCount(count_, [&](auto c) { return In<c()>(high, lane_low_, lane_width_); });
            in |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(in_low, in_high)))) << k;
        }
    }
#endif
    for (; k < count; ++k) {
        const char16_t unit = text[base + k];
        words |= std::uint64_t(IsWordUnit(unit)) << k;
        if (!words_) in |= std::uint64_t(Contains(unit)) << k;
    }
    if (words_) in = words;
    // The caller may pass null. Bits from `count` up are zero, as no loop sets them.
    if (word_bits) *word_bits = words;
    // Whether the unit before each position is a word unit (none before 0).
    const std::uint64_t before = words << 1 | std::uint64_t(base > 0 && IsWordUnit(text[base - 1]));
    // An edge is where exactly one of the two neighbouring units is a word unit.
    const std::uint64_t edge = words ^ before;
    // A full block is handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t valid = count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
    return (boundary ? edge : ~edge) & in & valid;
}

// The count is dispatched once per call, outside the loop over the text.
std::size_t UnitRanges::SpanEnd(const char16_t* text, std::size_t i, std::size_t n) const {
    return WithCount(count_, [&](auto k) { return SpanEndOf<k()>(text, i, n); });
}

std::size_t UnitRanges::Find(const char16_t* text, std::size_t i, std::size_t n) const {
    return WithCount(count_, [&](auto k) { return FindOf<k()>(text, i, n); });
}

std::size_t UnitRanges::FindOrUnit(const char16_t* text, std::size_t i, std::size_t n,
                                   char16_t unit) const {
    return WithCount(count_, [&](auto k) { return FindOrUnitOf<k()>(text, i, n, unit); });
}

}  // namespace vantello::engine
