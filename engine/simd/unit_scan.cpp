#include "engine/simd/unit_scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/simd/count_dispatch.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_SCAN_X86 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantello::engine {
namespace {

// ---------------------------------------------------------------------------------------------
// Which two units of a needle to test.

// Rough occurrences per 10,000 units of English prose (letters, space, common punctuation);
// unlisted printable ASCII counts 5, control units 1. Only the order matters.
struct Weight {
    char unit;
    std::uint16_t per_10k;
};
constexpr Weight kAsciiWeights[] = {
    {' ', 1700}, {'e', 1000}, {'t', 730}, {'a', 640}, {'o', 620}, {'i', 560}, {'n', 560},
    {'s', 520},  {'h', 500},  {'r', 480}, {'d', 340}, {'l', 320}, {'u', 230}, {'c', 210},
    {'m', 200},  {'w', 180},  {'f', 170}, {'g', 160}, {'y', 150}, {'p', 130}, {'b', 120},
    {'v', 80},   {'k', 60},   {'x', 15},  {'j', 10},  {'q', 8},   {'z', 7},   {',', 100},
    {'.', 90},   {'\n', 150}, {'\r', 30}, {'\t', 5},  {'\'', 40}, {'"', 25},  {'-', 20},
    {'?', 15},   {'!', 10},   {':', 5},   {';', 3},   {'I', 35},  {'T', 30},  {'A', 25},
    {'S', 15},   {'H', 15},   {'W', 15},  {'M', 12},  {'B', 10},  {'C', 10},  {'Y', 10},
    {'O', 8},    {'N', 8},    {'D', 8},   {'L', 6},   {'P', 6},   {'G', 6},   {'F', 6},
    {'R', 5},    {'E', 5},    {'J', 4},   {'K', 3},   {'U', 2},   {'V', 2},   {'Q', 1},
    {'X', 1},    {'Z', 1},    {'0', 15},  {'1', 15},  {'2', 15},  {'3', 15},  {'4', 15},
    {'5', 15},   {'6', 15},   {'7', 15},  {'8', 15},  {'9', 15},
};

constexpr std::array<std::uint16_t, 128> MakeAsciiTable() {
    std::array<std::uint16_t, 128> table{};
    for (std::size_t u = 0; u < table.size(); ++u) table[u] = u < 0x20 ? 1 : 5;
    for (const Weight& w : kAsciiWeights) table[std::size_t(w.unit)] = w.per_10k;
    return table;
}
constexpr std::array<std::uint16_t, 128> kAsciiTable = MakeAsciiTable();

// Russian small letters U+0430..U+044F per 10,000 letters of Russian prose; a capital counts a
// twentieth of its small letter.
constexpr std::uint16_t kCyrillicSmall[32] = {
    800, 160, 450, 170, 300, 850, 94, 165, 740, 120, 350, 440, 320, 670, 1100, 280,  // а..п
    470, 550, 630, 260, 27,  97,  48, 145, 73,  36,  4,   190, 170, 32,  64,   200,  // р..я
};

// The positions in the needle (at least two units) of its rarest unit and of the rarest other
// unit, preferring a different value for the second so that the two tests filter apart. Runs
// on every call, so each unit's frequency is looked up once.
void PickRareUnits(std::u16string_view needle, std::size_t& first, std::size_t& second) {
    // Past 64 units, only the first 64 are considered: plenty to find two rare ones.
    std::uint32_t cost[64];
    const std::size_t m = needle.size() < 64 ? needle.size() : 64;
    first = 0;
    for (std::size_t i = 0; i < m; ++i) {
        cost[i] = UnitFrequency(needle[i]);
        if (cost[i] < cost[first]) first = i;
    }
    second = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < m; ++i) {
        if (needle[i] == needle[first]) cost[i] += 0x10000;
        if (i != first && cost[i] < cost[second]) second = i;
    }
}

// The pick for the last needle (up to 32 units) of this thread. A search calls FindUnits once
// per match with the same needle; with matches a few hundred units apart the pick would cost
// as much as the scan.
struct PickCache {
    std::size_t size;
    char16_t units[32];
    std::size_t first, second;
};

void PickRareUnitsCached(std::u16string_view needle, std::size_t& first, std::size_t& second) {
    thread_local PickCache cache;
    const std::size_t bytes = needle.size() * sizeof(char16_t);
    if (needle.size() > 32) {
        PickRareUnits(needle, first, second);
    } else if (cache.size == needle.size() && std::memcmp(cache.units, needle.data(), bytes) == 0) {
        first = cache.first;
        second = cache.second;
    } else {
        PickRareUnits(needle, first, second);
        cache.size = needle.size();
        std::memcpy(cache.units, needle.data(), bytes);
        cache.first = first;
        cache.second = second;
    }
}

bool EqualAt(const char16_t* s, std::size_t at, std::u16string_view needle) {
    return std::memcmp(s + at, needle.data(), needle.size() * sizeof(char16_t)) == 0;
}

// Where a search over candidate starts stands: `starts` is one past the last possible start,
// (r1, r2) the needle offsets tested first.
struct PairScan {
    const char16_t* s;
    std::u16string_view needle;
    std::size_t starts, r1, r2;
};

// Units from p to the next address that is a multiple of `bytes`: 1 to bytes / 2 (UTF-16 text
// is 2-byte aligned).
inline std::size_t UnitsToAligned(const char16_t* p, std::size_t bytes) {
    return (bytes - (reinterpret_cast<std::uintptr_t>(p) & (bytes - 1))) / sizeof(char16_t);
}

// ---------------------------------------------------------------------------------------------
// Portable loops; also the tails of the SSE2 scans.

std::size_t AnyPortable(const char16_t* s, std::size_t i, std::size_t n,
                        std::span<const char16_t> units) {
    for (; i < n; ++i)
        for (char16_t u : units)
            if (s[i] == u) return i;
    return kNotFound;
}

std::size_t PairPortable(const PairScan& p, std::size_t i) {
    const char16_t c1 = p.needle[p.r1], c2 = p.needle[p.r2];
    for (; i < p.starts; ++i)
        if (p.s[i + p.r1] == c1 && p.s[i + p.r2] == c2 && EqualAt(p.s, i, p.needle)) return i;
    return kNotFound;
}

// ---------------------------------------------------------------------------------------------
// SSE2, eight units per load.

#if defined(__SSE2__)
std::size_t AnySse2(const char16_t* s, std::size_t i, std::size_t n,
                    std::span<const char16_t> units) {
    __m128i want[4];
    for (std::size_t k = 0; k < 4; ++k)
        want[k] = _mm_set1_epi16(std::int16_t(units[k < units.size() ? k : 0]));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi16(block, want[0]), _mm_cmpeq_epi16(block, want[1]));
        hit = _mm_or_si128(
            hit, _mm_or_si128(_mm_cmpeq_epi16(block, want[2]), _mm_cmpeq_epi16(block, want[3])));
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        if (mask) return i + std::size_t(__builtin_ctz(mask)) / 2;
    }
    return AnyPortable(s, i, n, units);
}

// Shaped like PairAvx512 below: aligned loads of the rarest unit, 32 starts per branch, the
// second unit tested only where the first occurs.
std::size_t PairSse2(const PairScan& p, std::size_t i) {
    const __m128i c1 = _mm_set1_epi16(std::int16_t(p.needle[p.r1]));
    const __m128i c2 = _mm_set1_epi16(std::int16_t(p.needle[p.r2]));
    auto load = [](const char16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // The first start among `bits` (two per unit, from `base`) where the whole needle occurs.
    auto verify = [&](std::size_t base, unsigned bits) {
        for (; bits; bits &= bits - 1, bits &= bits - 1) {
            const std::size_t at = base + std::size_t(__builtin_ctz(bits)) / 2;
            if (EqualAt(p.s, at, p.needle)) return at;
        }
        return kNotFound;
    };
    auto probe = [&](std::size_t at) {
        return unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(load(p.s + at + p.r1), c1),
                                            _mm_cmpeq_epi16(load(p.s + at + p.r2), c2))));
    };
    if (i + 8 + 32 <= p.starts) {
        const std::size_t at = verify(i, probe(i));
        if (at != kNotFound) return at;
        i += UnitsToAligned(p.s + i + p.r1, 16);
    }
    for (; i + 32 <= p.starts; i += 32) {
        const char16_t* const a = p.s + i + p.r1;
        const __m128i h[4] = {_mm_cmpeq_epi16(load(a), c1), _mm_cmpeq_epi16(load(a + 8), c1),
                              _mm_cmpeq_epi16(load(a + 16), c1), _mm_cmpeq_epi16(load(a + 24), c1)};
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h[0], h[1]), _mm_or_si128(h[2], h[3]))))
            continue;
        for (std::size_t k = 0; k < 4; ++k) {
            const __m128i b = load(p.s + i + 8 * k + p.r2);
            const std::size_t at =
                verify(i + 8 * k,
                       unsigned(_mm_movemask_epi8(_mm_and_si128(h[k], _mm_cmpeq_epi16(b, c2)))));
            if (at != kNotFound) return at;
        }
    }
    for (; i + 8 <= p.starts; i += 8) {
        const std::size_t at = verify(i, probe(i));
        if (at != kNotFound) return at;
    }
    return PairPortable(p, i);
}
#endif

#if defined(VANTELLO_SCAN_X86)
// ---------------------------------------------------------------------------------------------
// AVX2 and AVX-512BW. Each load gives a "miss" vector that is zero in the lanes of interest
// (xor with the wanted unit, then the minimum over several units, or the or with a second
// test), so four loads fold into one vector with a minimum and the loop takes one branch per
// 64 (AVX2) or 128 (AVX-512) positions; the lanes are located only after that branch.
//
// The main loops read from addresses aligned to the vector size, so that no load straddles
// two cache lines: one unaligned block first, then on from the aligned position inside it.
// The substring search tests the rarest unit alone there, and the second unit only in the
// blocks where the first occurs: with a rare first unit it reads the text once, at close to
// the cache's bandwidth (the text rarely fits in the core's own cache).

#define VANTELLO_AVX2 __attribute__((target("avx2")))
#define VANTELLO_AVX512 __attribute__((target("avx512bw")))

// Bits (two per unit) of the zero lanes of d.
VANTELLO_AVX2 inline unsigned ZeroLanesAvx2(__m256i d) {
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(d, _mm256_setzero_si256())));
}

VANTELLO_AVX2 inline __m256i LoadAvx2(const char16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VANTELLO_AVX2 inline __m256i Min4Avx2(__m256i d0, __m256i d1, __m256i d2, __m256i d3) {
    return _mm256_min_epu16(_mm256_min_epu16(d0, d1), _mm256_min_epu16(d2, d3));
}

template <int K>
VANTELLO_AVX2 inline __m256i AnyMissAvx2(const char16_t* p, const __m256i* want) {
    const __m256i v = LoadAvx2(p);
    __m256i d = _mm256_xor_si256(v, want[0]);
    for (int k = 1; k < K; ++k) d = _mm256_min_epu16(d, _mm256_xor_si256(v, want[k]));
    return d;
}

template <int K>
VANTELLO_AVX2 std::size_t AnyAvx2(const char16_t* s, std::size_t i, std::size_t n,
                                  const char16_t* units) {
    __m256i want[K];
    for (int k = 0; k < K; ++k) want[k] = _mm256_set1_epi16(std::int16_t(units[k]));
    if (i + 16 + 64 <= n) {
        if (const unsigned bits = ZeroLanesAvx2(AnyMissAvx2<K>(s + i, want)))
            return i + std::size_t(__builtin_ctz(bits)) / 2;
        i += UnitsToAligned(s + i, 32);
    }
    for (; i + 64 <= n; i += 64) {
        const __m256i d[4] = {AnyMissAvx2<K>(s + i, want), AnyMissAvx2<K>(s + i + 16, want),
                              AnyMissAvx2<K>(s + i + 32, want), AnyMissAvx2<K>(s + i + 48, want)};
        if (!ZeroLanesAvx2(Min4Avx2(d[0], d[1], d[2], d[3]))) continue;
        for (std::size_t k = 0;; ++k)
            if (const unsigned bits = ZeroLanesAvx2(d[k]))
                return i + 16 * k + std::size_t(__builtin_ctz(bits)) / 2;
    }
    for (; i + 16 <= n; i += 16)
        if (const unsigned bits = ZeroLanesAvx2(AnyMissAvx2<K>(s + i, want)))
            return i + std::size_t(__builtin_ctz(bits)) / 2;
    if (i == n) return kNotFound;
    if (n < 16) return AnyPortable(s, i, n, std::span<const char16_t>(units, K));
    // The last 16 units, overlapping what was scanned; lanes before i are dropped (they were
    // scanned already, or lie before `from`).
    const std::size_t base = n - 16;
    const unsigned bits = ZeroLanesAvx2(AnyMissAvx2<K>(s + base, want)) & (~0u << (2 * (i - base)));
    return bits ? base + std::size_t(__builtin_ctz(bits)) / 2 : kNotFound;
}

VANTELLO_AVX2 inline __m256i PairMissAvx2(const PairScan& p, std::size_t at, __m256i c1,
                                          __m256i c2) {
    return _mm256_or_si256(_mm256_xor_si256(LoadAvx2(p.s + at + p.r1), c1),
                           _mm256_xor_si256(LoadAvx2(p.s + at + p.r2), c2));
}

// The first start among `bits` (two per unit, from `base`) where the whole needle occurs.
std::size_t VerifyPairs(const PairScan& p, std::size_t base, unsigned bits) {
    for (; bits; bits &= bits - 1, bits &= bits - 1) {
        const std::size_t at = base + std::size_t(__builtin_ctz(bits)) / 2;
        if (EqualAt(p.s, at, p.needle)) return at;
    }
    return kNotFound;
}

VANTELLO_AVX2 std::size_t PairAvx2(const PairScan& p, std::size_t i) {
    const __m256i c1 = _mm256_set1_epi16(std::int16_t(p.needle[p.r1]));
    const __m256i c2 = _mm256_set1_epi16(std::int16_t(p.needle[p.r2]));
    if (i + 16 + 64 <= p.starts) {
        const std::size_t at = VerifyPairs(p, i, ZeroLanesAvx2(PairMissAvx2(p, i, c1, c2)));
        if (at != kNotFound) return at;
        i += UnitsToAligned(p.s + i + p.r1, 32);
    }
    for (; i + 64 <= p.starts; i += 64) {
        const char16_t* const a = p.s + i + p.r1;
        const __m256i e0 = _mm256_xor_si256(LoadAvx2(a), c1),
                      e1 = _mm256_xor_si256(LoadAvx2(a + 16), c1);
        const __m256i e2 = _mm256_xor_si256(LoadAvx2(a + 32), c1),
                      e3 = _mm256_xor_si256(LoadAvx2(a + 48), c1);
        if (!ZeroLanesAvx2(Min4Avx2(e0, e1, e2, e3))) continue;
        const char16_t* const b = p.s + i + p.r2;
        const __m256i d[4] = {_mm256_or_si256(e0, _mm256_xor_si256(LoadAvx2(b), c2)),
                              _mm256_or_si256(e1, _mm256_xor_si256(LoadAvx2(b + 16), c2)),
                              _mm256_or_si256(e2, _mm256_xor_si256(LoadAvx2(b + 32), c2)),
                              _mm256_or_si256(e3, _mm256_xor_si256(LoadAvx2(b + 48), c2))};
        if (!ZeroLanesAvx2(Min4Avx2(d[0], d[1], d[2], d[3]))) continue;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = VerifyPairs(p, i + 16 * k, ZeroLanesAvx2(d[k]));
            if (at != kNotFound) return at;
        }
    }
    for (; i + 16 <= p.starts; i += 16) {
        const std::size_t at = VerifyPairs(p, i, ZeroLanesAvx2(PairMissAvx2(p, i, c1, c2)));
        if (at != kNotFound) return at;
    }
    if (i == p.starts) return kNotFound;
    if (p.starts < 16) return PairPortable(p, i);
    const std::size_t base = p.starts - 16;  // the last 16 starts, as in AnyAvx2
    return VerifyPairs(p, base,
                       ZeroLanesAvx2(PairMissAvx2(p, base, c1, c2)) & (~0u << (2 * (i - base))));
}

// One bit per unit for the first `count` (< 32) lanes.
inline __mmask32 FirstLanes(std::size_t count) {
    return __mmask32((1u << count) - 1);
}

VANTELLO_AVX512 inline __mmask32 ZeroLanesAvx512(__m512i d) {
    return _mm512_testn_epi16_mask(d, d);
}

VANTELLO_AVX512 inline __m512i Min4Avx512(__m512i d0, __m512i d1, __m512i d2, __m512i d3) {
    return _mm512_min_epu16(_mm512_min_epu16(d0, d1), _mm512_min_epu16(d2, d3));
}

template <int K>
VANTELLO_AVX512 inline __m512i AnyMissAvx512(__m512i v, const __m512i* want) {
    __m512i d = _mm512_xor_si512(v, want[0]);
    for (int k = 1; k < K; ++k) d = _mm512_min_epu16(d, _mm512_xor_si512(v, want[k]));
    return d;
}

template <int K>
VANTELLO_AVX512 inline __m512i AnyMissAvx512(const char16_t* p, const __m512i* want) {
    return AnyMissAvx512<K>(_mm512_loadu_si512(p), want);
}

template <int K>
VANTELLO_AVX512 std::size_t AnyAvx512(const char16_t* s, std::size_t i, std::size_t n,
                                      const char16_t* units) {
    __m512i want[K];
    for (int k = 0; k < K; ++k) want[k] = _mm512_set1_epi16(std::int16_t(units[k]));
    if (i + 32 + 128 <= n) {
        if (const __mmask32 bits = ZeroLanesAvx512(AnyMissAvx512<K>(s + i, want)))
            return i + std::size_t(__builtin_ctz(bits));
        i += UnitsToAligned(s + i, 64);
    }
    for (; i + 128 <= n; i += 128) {
        const __m512i d[4] = {AnyMissAvx512<K>(s + i, want), AnyMissAvx512<K>(s + i + 32, want),
                              AnyMissAvx512<K>(s + i + 64, want),
                              AnyMissAvx512<K>(s + i + 96, want)};
        if (!ZeroLanesAvx512(Min4Avx512(d[0], d[1], d[2], d[3]))) continue;
        for (std::size_t k = 0;; ++k)
            if (const __mmask32 bits = ZeroLanesAvx512(d[k]))
                return i + 32 * k + std::size_t(__builtin_ctz(bits));
    }
    for (; i + 32 <= n; i += 32)
        if (const __mmask32 bits = ZeroLanesAvx512(AnyMissAvx512<K>(s + i, want)))
            return i + std::size_t(__builtin_ctz(bits));
    if (i == n) return kNotFound;
    // A masked load reads only the units left; its zeroed lanes are masked out of the test too.
    const __mmask32 lanes = FirstLanes(n - i);
    const __m512i d = AnyMissAvx512<K>(_mm512_maskz_loadu_epi16(lanes, s + i), want);
    const __mmask32 bits = _mm512_mask_testn_epi16_mask(lanes, d, d);
    return bits ? i + std::size_t(__builtin_ctz(bits)) : kNotFound;
}

// Zero in the lanes whose units a and b are c1 and c2: (a ^ c1) | (b ^ c2), given a ^ c1; the
// or and the second xor are one ternary-logic instruction.
VANTELLO_AVX512 inline __m512i PairMissAvx512(__m512i a_miss, __m512i b, __m512i c2) {
    return _mm512_ternarylogic_epi32(a_miss, b, c2, 0xF6);
}

VANTELLO_AVX512 inline __m512i PairMissAvx512(const PairScan& p, std::size_t at, __m512i c1,
                                              __m512i c2) {
    return PairMissAvx512(_mm512_xor_si512(_mm512_loadu_si512(p.s + at + p.r1), c1),
                          _mm512_loadu_si512(p.s + at + p.r2), c2);
}

// The needle's first 32 units (zero past its end) and the mask of its lanes, for a full
// comparison in one masked load when the needle fits.
struct NeedleVector {
    __m512i units;
    __mmask32 lanes;
    bool fits;
};

VANTELLO_AVX512 inline NeedleVector LoadNeedle(std::u16string_view needle) {
    const bool fits = needle.size() <= 32;
    const __mmask32 lanes =
        !fits || needle.size() == 32 ? __mmask32(~0u) : FirstLanes(needle.size());
    return {_mm512_maskz_loadu_epi16(lanes, needle.data()), lanes, fits};
}

// The first start among `bits` (one per unit, from `base`) where the whole needle occurs.
VANTELLO_AVX512 inline std::size_t VerifyPairs(const PairScan& p, const NeedleVector& nv,
                                               std::size_t base, __mmask32 bits) {
    for (; bits; bits &= bits - 1) {
        const std::size_t at = base + std::size_t(__builtin_ctz(bits));
        if (nv.fits ? !_mm512_mask_cmpneq_epi16_mask(
                          nv.lanes, _mm512_maskz_loadu_epi16(nv.lanes, p.s + at), nv.units)
                    : EqualAt(p.s, at, p.needle))
            return at;
    }
    return kNotFound;
}

VANTELLO_AVX512 std::size_t PairAvx512(const PairScan& p, std::size_t i) {
    const __m512i c1 = _mm512_set1_epi16(std::int16_t(p.needle[p.r1]));
    const __m512i c2 = _mm512_set1_epi16(std::int16_t(p.needle[p.r2]));
    const NeedleVector nv = LoadNeedle(p.needle);
    if (i + 32 + 128 <= p.starts) {
        const std::size_t at = VerifyPairs(p, nv, i, ZeroLanesAvx512(PairMissAvx512(p, i, c1, c2)));
        if (at != kNotFound) return at;
        i += UnitsToAligned(p.s + i + p.r1, 64);
    }
    for (; i + 128 <= p.starts; i += 128) {
        const char16_t* const a = p.s + i + p.r1;
        const __m512i e0 = _mm512_xor_si512(_mm512_loadu_si512(a), c1);
        const __m512i e1 = _mm512_xor_si512(_mm512_loadu_si512(a + 32), c1);
        const __m512i e2 = _mm512_xor_si512(_mm512_loadu_si512(a + 64), c1);
        const __m512i e3 = _mm512_xor_si512(_mm512_loadu_si512(a + 96), c1);
        if (!ZeroLanesAvx512(Min4Avx512(e0, e1, e2, e3))) continue;
        const char16_t* const b = p.s + i + p.r2;
        const __m512i d[4] = {PairMissAvx512(e0, _mm512_loadu_si512(b), c2),
                              PairMissAvx512(e1, _mm512_loadu_si512(b + 32), c2),
                              PairMissAvx512(e2, _mm512_loadu_si512(b + 64), c2),
                              PairMissAvx512(e3, _mm512_loadu_si512(b + 96), c2)};
        if (!ZeroLanesAvx512(Min4Avx512(d[0], d[1], d[2], d[3]))) continue;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = VerifyPairs(p, nv, i + 32 * k, ZeroLanesAvx512(d[k]));
            if (at != kNotFound) return at;
        }
    }
    for (; i + 32 <= p.starts; i += 32) {
        const std::size_t at = VerifyPairs(p, nv, i, ZeroLanesAvx512(PairMissAvx512(p, i, c1, c2)));
        if (at != kNotFound) return at;
    }
    if (i == p.starts) return kNotFound;
    // Masked loads of the remaining starts' units only (start + r <= last start + needle size - 1).
    const __mmask32 lanes = FirstLanes(p.starts - i);
    const __m512i d =
        PairMissAvx512(_mm512_xor_si512(_mm512_maskz_loadu_epi16(lanes, p.s + i + p.r1), c1),
                       _mm512_maskz_loadu_epi16(lanes, p.s + i + p.r2), c2);
    return VerifyPairs(p, nv, i, _mm512_mask_testn_epi16_mask(lanes, d, d));
}

template <int K>
std::size_t AnyWide(ScanLevel level, const char16_t* s, std::size_t i, std::size_t n,
                    const char16_t* units) {
    return level == ScanLevel::kAvx512 ? AnyAvx512<K>(s, i, n, units) : AnyAvx2<K>(s, i, n, units);
}
#endif

}  // namespace

std::uint16_t UnitFrequency(char16_t u) {
    if (u < 0x80) return kAsciiTable[u];
    if (u >= 0x430 && u <= 0x44F) return kCyrillicSmall[u - 0x430];
    if (u >= 0x410 && u <= 0x42F) return std::uint16_t(kCyrillicSmall[u - 0x410] / 20 + 1);
    return 10;  // other scripts, accented letters, symbols
}

namespace {

ScanLevel MachineScanLevel() {
#if defined(VANTELLO_SCAN_X86)
    static const ScanLevel best = __builtin_cpu_supports("avx512bw") ? ScanLevel::kAvx512
                                  : __builtin_cpu_supports("avx2")   ? ScanLevel::kAvx2
                                                                     : ScanLevel::kSse2;
    return best;
#elif defined(__SSE2__)
    return ScanLevel::kSse2;
#else
    return ScanLevel::kPortable;
#endif
}

// The cap of this thread, read only while some thread has one: a search with the default
// limits touches no thread-local storage (a call per match measured in a global search).
thread_local ScanLevel scan_level_cap = ScanLevel::kAvx512;
std::atomic<int> capped_threads{0};

}  // namespace

ScanLevel BestScanLevel() {
    const ScanLevel best = MachineScanLevel();
    if (capped_threads.load(std::memory_order_relaxed) == 0) return best;
    return std::min(best, scan_level_cap);
}

ScanLevelCap::ScanLevelCap(ScanLevel cap) : active_(cap < MachineScanLevel()) {
    if (!active_) return;
    previous_ = scan_level_cap;
    scan_level_cap = std::min(cap, previous_);
    capped_threads.fetch_add(1, std::memory_order_relaxed);
}

ScanLevelCap::~ScanLevelCap() {
    if (!active_) return;
    scan_level_cap = previous_;
    capped_threads.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t FindAnyUnit(ScanLevel level, std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units) {
    const std::size_t n = text.size();
    if (from >= n) return kNotFound;
    if (level > BestScanLevel()) level = BestScanLevel();
    const char16_t* const s = text.data();
#if defined(VANTELLO_SCAN_X86)
    if (level >= ScanLevel::kAvx2) {
        return WithCount(units.size(),
                         [&](auto k) { return AnyWide<k()>(level, s, from, n, units.data()); });
    }
#endif
#if defined(__SSE2__)
    if (level >= ScanLevel::kSse2) return AnySse2(s, from, n, units);
#endif
    return AnyPortable(s, from, n, units);
}

std::size_t FindUnits(ScanLevel level, std::u16string_view text, std::size_t from,
                      std::u16string_view needle) {
    const std::size_t n = text.size();
    const std::size_t m = needle.size();
    if (m > n || from > n - m) return kNotFound;
    if (m == 1) return FindAnyUnit(level, text, from, std::span<const char16_t>(needle.data(), 1));
    if (level > BestScanLevel()) level = BestScanLevel();
    // Testing the two rarest units of the needle rather than its first and last ones keeps
    // false candidates few on ordinary text ("Sherlock Holmes": S and H, not S and s).
    PairScan p{text.data(), needle, n - m + 1, 0, 0};
    PickRareUnitsCached(needle, p.r1, p.r2);
#if defined(VANTELLO_SCAN_X86)
    if (level == ScanLevel::kAvx512) return PairAvx512(p, from);
    if (level == ScanLevel::kAvx2) return PairAvx2(p, from);
#endif
#if defined(__SSE2__)
    if (level >= ScanLevel::kSse2) return PairSse2(p, from);
#endif
    return PairPortable(p, from);
}

std::size_t FindAnyUnit(std::u16string_view text, std::size_t from,
                        std::span<const char16_t> units) {
    return FindAnyUnit(BestScanLevel(), text, from, units);
}

std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle) {
    return FindUnits(BestScanLevel(), text, from, needle);
}

}  // namespace vantello::engine
