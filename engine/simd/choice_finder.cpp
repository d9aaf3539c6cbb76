// ChoiceFinder (unit_scan.h): the case-insensitive substring search. Each position of the needle
// becomes one or more lane tests (unit | mask) == value; two units that differ in one bit (a and
// A, ш and Ш) share one test, so most letters cost one or and one compare per vector of starts.
// The two positions whose units are rarest are tested together for a vector of starts; a start
// where both pass is compared in full. AVX-512BW tests 32 starts per load (64 per branch, the
// last ones with masked loads), AVX2 16 (32 per branch), SSE2 8, the portable loop one.
#include <cstdint>

#include "engine/simd/count_dispatch.h"
#include "engine/simd/unit_scan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_CHOICE_X86 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantello::engine {
namespace {

using LaneTest = ChoiceFinder::LaneTest;

// The lane tests of `choice` into `out`; returns how many (1 to its unit count).
std::size_t TestsOf(const UnitChoice& choice, LaneTest* out) {
    bool paired[UnitChoice::kMaxUnits] = {};
    std::size_t count = 0;
    for (std::size_t a = 0; a < choice.count; ++a) {
        if (paired[a]) continue;
        LaneTest test{0, choice.units[a]};
        for (std::size_t b = a + 1; b < choice.count; ++b) {
            const unsigned bit = unsigned(choice.units[a] ^ choice.units[b]);
            if (!paired[b] && (bit & (bit - 1)) == 0) {
                paired[b] = true;
                test = {char16_t(bit), char16_t(choice.units[a] | bit)};
                break;
            }
        }
        out[count++] = test;
    }
    if (count == 0) out[count++] = {0xFFFF, 0};  // no unit: a test that never passes
    return count;
}

std::uint32_t ChoiceFrequency(const UnitChoice& choice) {
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < choice.count; ++k) sum += UnitFrequency(choice.units[k]);
    return sum;
}

bool SameChoice(const UnitChoice& a, const UnitChoice& b) {
    if (a.count != b.count) return false;
    for (std::size_t k = 0; k < a.count; ++k)
        if (a.units[k] != b.units[k]) return false;
    return true;
}

// What one search needs: `starts` is one past the last possible start.
struct ChoiceScan {
    const char16_t* s;
    std::span<const UnitChoice> needle;
    std::size_t starts, r1, r2;
    const LaneTest* t1;
    const LaneTest* t2;
};

bool ChoicesAt(const ChoiceScan& p, std::size_t at) {
    for (std::size_t k = 0; k < p.needle.size(); ++k)
        if (!p.needle[k].Accepts(p.s[at + k])) return false;
    return true;
}

std::size_t ChoicesPortable(const ChoiceScan& p, std::size_t i) {
    const UnitChoice& first = p.needle[p.r1];
    for (; i < p.starts; ++i)
        if (first.Accepts(p.s[i + p.r1]) && ChoicesAt(p, i)) return i;
    return kNotFound;
}

// The first start among `bits` (two per unit, from `base`) where the whole needle occurs.
std::size_t VerifyChoices(const ChoiceScan& p, std::size_t base, unsigned bits) {
    for (; bits; bits &= bits - 1, bits &= bits - 1) {
        const std::size_t at = base + std::size_t(__builtin_ctz(bits)) / 2;
        if (ChoicesAt(p, at)) return at;
    }
    return kNotFound;
}

#if defined(__SSE2__)
template <int K>
inline __m128i HitsSse2(const char16_t* at, const __m128i* mask, const __m128i* value) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_cmpeq_epi16(_mm_or_si128(v, mask[0]), value[0]);
    for (int k = 1; k < K; ++k)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_or_si128(v, mask[k]), value[k]));
    return hit;
}

template <int K>
std::size_t ChoicesSse2(const ChoiceScan& p, std::size_t i) {
    __m128i m1[K], v1[K], m2[K], v2[K];
    for (int k = 0; k < K; ++k) {
        m1[k] = _mm_set1_epi16(std::int16_t(p.t1[k].mask));
        v1[k] = _mm_set1_epi16(std::int16_t(p.t1[k].value));
        m2[k] = _mm_set1_epi16(std::int16_t(p.t2[k].mask));
        v2[k] = _mm_set1_epi16(std::int16_t(p.t2[k].value));
    }
    for (; i + 8 <= p.starts; i += 8) {
        const __m128i hits =
            _mm_and_si128(HitsSse2<K>(p.s + i + p.r1, m1, v1), HitsSse2<K>(p.s + i + p.r2, m2, v2));
        const unsigned bits = unsigned(_mm_movemask_epi8(hits));
        if (!bits) continue;
        const std::size_t at = VerifyChoices(p, i, bits);
        if (at != kNotFound) return at;
    }
    return ChoicesPortable(p, i);
}
#endif

#if defined(VANTELLO_CHOICE_X86)
#define VANTELLO_AVX2 __attribute__((target("avx2")))

template <int K>
VANTELLO_AVX2 inline __m256i HitsAvx2(const char16_t* at, const __m256i* mask,
                                      const __m256i* value) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i hit = _mm256_cmpeq_epi16(_mm256_or_si256(v, mask[0]), value[0]);
    for (int k = 1; k < K; ++k)
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(_mm256_or_si256(v, mask[k]), value[k]));
    return hit;
}

template <int K>
VANTELLO_AVX2 std::size_t ChoicesAvx2(const ChoiceScan& p, std::size_t i) {
    __m256i m1[K], v1[K], m2[K], v2[K];
    for (int k = 0; k < K; ++k) {
        m1[k] = _mm256_set1_epi16(std::int16_t(p.t1[k].mask));
        v1[k] = _mm256_set1_epi16(std::int16_t(p.t1[k].value));
        m2[k] = _mm256_set1_epi16(std::int16_t(p.t2[k].mask));
        v2[k] = _mm256_set1_epi16(std::int16_t(p.t2[k].value));
    }
    // 32 starts per branch; the lanes are located only after it.
    for (; i + 32 <= p.starts; i += 32) {
        const __m256i h0 = _mm256_and_si256(HitsAvx2<K>(p.s + i + p.r1, m1, v1),
                                            HitsAvx2<K>(p.s + i + p.r2, m2, v2));
        const __m256i h1 = _mm256_and_si256(HitsAvx2<K>(p.s + i + 16 + p.r1, m1, v1),
                                            HitsAvx2<K>(p.s + i + 16 + p.r2, m2, v2));
        if (_mm256_testz_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h0, h1))) continue;
        std::size_t at = VerifyChoices(p, i, unsigned(_mm256_movemask_epi8(h0)));
        if (at == kNotFound) at = VerifyChoices(p, i + 16, unsigned(_mm256_movemask_epi8(h1)));
        if (at != kNotFound) return at;
    }
    for (; i + 16 <= p.starts; i += 16) {
        const __m256i h = _mm256_and_si256(HitsAvx2<K>(p.s + i + p.r1, m1, v1),
                                           HitsAvx2<K>(p.s + i + p.r2, m2, v2));
        const std::size_t at = VerifyChoices(p, i, unsigned(_mm256_movemask_epi8(h)));
        if (at != kNotFound) return at;
    }
    if (i == p.starts) return kNotFound;
    if (p.starts < 16) return ChoicesPortable(p, i);
    // The last 16 starts, overlapping what was scanned; lanes before i are dropped.
    const std::size_t base = p.starts - 16;
    const __m256i h = _mm256_and_si256(HitsAvx2<K>(p.s + base + p.r1, m1, v1),
                                       HitsAvx2<K>(p.s + base + p.r2, m2, v2));
    return VerifyChoices(p, base, unsigned(_mm256_movemask_epi8(h)) & (~0u << (2 * (i - base))));
}

#define VANTELLO_AVX512 __attribute__((target("avx512bw")))

// The first start among `bits` (one per unit, from `base`) where the whole needle occurs.
std::size_t VerifyChoiceLanes(const ChoiceScan& p, std::size_t base, std::uint32_t bits) {
    for (; bits; bits &= bits - 1) {
        const std::size_t at = base + std::size_t(__builtin_ctz(bits));
        if (ChoicesAt(p, at)) return at;
    }
    return kNotFound;
}

template <int K>
VANTELLO_AVX512 inline __mmask32 HitsAvx512(__m512i v, const __m512i* mask, const __m512i* value) {
    __mmask32 hit = _mm512_cmpeq_epi16_mask(_mm512_or_si512(v, mask[0]), value[0]);
    for (int k = 1; k < K; ++k)
        hit |= _mm512_cmpeq_epi16_mask(_mm512_or_si512(v, mask[k]), value[k]);
    return hit;
}

template <int K>
VANTELLO_AVX512 std::size_t ChoicesAvx512(const ChoiceScan& p, std::size_t i) {
    __m512i m1[K], v1[K], m2[K], v2[K];
    for (int k = 0; k < K; ++k) {
        m1[k] = _mm512_set1_epi16(std::int16_t(p.t1[k].mask));
        v1[k] = _mm512_set1_epi16(std::int16_t(p.t1[k].value));
        m2[k] = _mm512_set1_epi16(std::int16_t(p.t2[k].mask));
        v2[k] = _mm512_set1_epi16(std::int16_t(p.t2[k].value));
    }
    // 64 starts per branch; the lanes are located only after it.
    for (; i + 64 <= p.starts; i += 64) {
        const char16_t* const a = p.s + i + p.r1;
        const char16_t* const b = p.s + i + p.r2;
        const __mmask32 h0 = HitsAvx512<K>(_mm512_loadu_si512(a), m1, v1) &
                             HitsAvx512<K>(_mm512_loadu_si512(b), m2, v2);
        const __mmask32 h1 = HitsAvx512<K>(_mm512_loadu_si512(a + 32), m1, v1) &
                             HitsAvx512<K>(_mm512_loadu_si512(b + 32), m2, v2);
        if (!(h0 | h1)) continue;
        std::size_t at = VerifyChoiceLanes(p, i, h0);
        if (at == kNotFound) at = VerifyChoiceLanes(p, i + 32, h1);
        if (at != kNotFound) return at;
    }
    for (; i + 32 <= p.starts; i += 32) {
        const __mmask32 h = HitsAvx512<K>(_mm512_loadu_si512(p.s + i + p.r1), m1, v1) &
                            HitsAvx512<K>(_mm512_loadu_si512(p.s + i + p.r2), m2, v2);
        const std::size_t at = VerifyChoiceLanes(p, i, h);
        if (at != kNotFound) return at;
    }
    if (i == p.starts) return kNotFound;
    // Masked loads of the remaining starts' units only; the zeroed lanes are masked out too.
    const __mmask32 lanes = __mmask32((1u << (p.starts - i)) - 1);
    const __mmask32 h = lanes &
                        HitsAvx512<K>(_mm512_maskz_loadu_epi16(lanes, p.s + i + p.r1), m1, v1) &
                        HitsAvx512<K>(_mm512_maskz_loadu_epi16(lanes, p.s + i + p.r2), m2, v2);
    return VerifyChoiceLanes(p, i, h);
}
#endif

template <int K>
std::size_t ScanFrom(ScanLevel level, const ChoiceScan& p, std::size_t from) {
#if defined(VANTELLO_CHOICE_X86)
    if (level == ScanLevel::kAvx512) return ChoicesAvx512<K>(p, from);
    if (level >= ScanLevel::kAvx2) return ChoicesAvx2<K>(p, from);
#endif
#if defined(__SSE2__)
    if (level >= ScanLevel::kSse2) return ChoicesSse2<K>(p, from);
#endif
    (void)level;
    return ChoicesPortable(p, from);
}

}  // namespace

ChoiceFinder::ChoiceFinder(std::span<const UnitChoice> needle) : needle_(needle) {
    // The rarest position, then the rarest other one, preferring other units so that the two
    // tests filter apart. Past 64 positions only the first 64 are considered.
    const std::size_t m = needle.size() < 64 ? needle.size() : 64;
    std::uint32_t cost[64];
    for (std::size_t k = 0; k < m; ++k) {
        cost[k] = ChoiceFrequency(needle[k]);
        if (cost[k] < cost[r1_]) r1_ = k;
    }
    r2_ = r1_;
    if (m > 1) {
        r2_ = r1_ == 0 ? 1 : 0;
        for (std::size_t k = 0; k < m; ++k) {
            if (SameChoice(needle[k], needle[r1_])) cost[k] += 0x100000;
            if (k != r1_ && cost[k] < cost[r2_]) r2_ = k;
        }
    }
    const std::size_t n1 = TestsOf(needle[r1_], t1_);
    const std::size_t n2 = TestsOf(needle[r2_], t2_);
    tests_ = n1 > n2 ? n1 : n2;
    for (std::size_t k = n1; k < tests_; ++k) t1_[k] = t1_[n1 - 1];
    for (std::size_t k = n2; k < tests_; ++k) t2_[k] = t2_[n2 - 1];
}

std::size_t ChoiceFinder::Find(ScanLevel level, std::u16string_view text, std::size_t from) const {
    const std::size_t n = text.size();
    const std::size_t m = needle_.size();
    if (m > n || from > n - m) return kNotFound;
    if (level > BestScanLevel()) level = BestScanLevel();
    const ChoiceScan p{text.data(), needle_, n - m + 1, r1_, r2_, t1_, t2_};
    return WithCount(tests_, [&](auto k) { return ScanFrom<k()>(level, p, from); });
}

std::size_t ChoiceFinder::Find(std::u16string_view text, std::size_t from) const {
    return Find(BestScanLevel(), text, from);
}

}  // namespace vantello::engine
