#include "engine/prefilter/lead_scan.h"

#include <algorithm>
#include <cstdint>

#include "engine/simd/count_dispatch.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_LEAD_SCAN_X86 1
#endif

namespace vantello::engine {

namespace {

using Lead = std::array<char16_t, LeadScan::kLength>;

#if defined(VANTELLO_LEAD_SCAN_X86)
#define VANTELLO_AVX512 __attribute__((target("avx512bw")))
#define VANTELLO_AVX2 __attribute__((target("avx2")))

// Each vector loop returns a hit, or kNotFound with `i` at the first start it has not tested.

// Zero in the lanes where the units a, b, c (each vector one unit further on) are lead k's:
// (a ^ k0) | (b ^ k1) | (c ^ k2), the ors and the last two xors as ternary-logic instructions
// (x | (y ^ z): 0xF6); the minimum over the leads is zero where any of them stands.
template <std::size_t K>
VANTELLO_AVX512 inline __m512i MissAvx512(__m512i a, __m512i b, __m512i c,
                                          const __m512i (&want)[K][3]) {
    __m512i miss = _mm512_set1_epi16(-1);
    for (std::size_t k = 0; k < K; ++k) {
        __m512i m = _mm512_xor_si512(a, want[k][0]);
        m = _mm512_ternarylogic_epi32(m, b, want[k][1], 0xF6);
        m = _mm512_ternarylogic_epi32(m, c, want[k][2], 0xF6);
        miss = _mm512_min_epu16(miss, m);
    }
    return miss;
}

// Zero in the lanes whose unit is the first of some lead.
template <std::size_t K>
VANTELLO_AVX512 inline __m512i FirstMissAvx512(__m512i a, const __m512i (&want)[K][3]) {
    __m512i miss = _mm512_xor_si512(a, want[0][0]);
    for (std::size_t k = 1; k < K; ++k)
        miss = _mm512_min_epu16(miss, _mm512_xor_si512(a, want[k][0]));
    return miss;
}

// The starts among the 32 at p where a whole lead stands (p + 33 within the text).
template <std::size_t K>
VANTELLO_AVX512 inline __mmask32 LeadsAtAvx512(const char16_t* p, const __m512i (&want)[K][3]) {
    const __m512i m = MissAvx512<K>(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1),
                                    _mm512_loadu_si512(p + 2), want);
    return _mm512_testn_epi16_mask(m, m);
}

// Blocks of 128 units are skipped by their first units alone, as fast as a one-unit scan; the
// few vectors that hold a lead's first unit get the three-unit test.
template <std::size_t K>
VANTELLO_AVX512 std::size_t FindAvx512(const char16_t* s, std::size_t& i, std::size_t n,
                                       const Lead* leads) {
    __m512i want[K][3];
    for (std::size_t k = 0; k < K; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            want[k][j] = _mm512_set1_epi16(std::int16_t(leads[k][j]));
    for (; i + 128 + 2 <= n; i += 128) {
        const __m512i d[4] = {FirstMissAvx512<K>(_mm512_loadu_si512(s + i), want),
                              FirstMissAvx512<K>(_mm512_loadu_si512(s + i + 32), want),
                              FirstMissAvx512<K>(_mm512_loadu_si512(s + i + 64), want),
                              FirstMissAvx512<K>(_mm512_loadu_si512(s + i + 96), want)};
        const __m512i least =
            _mm512_min_epu16(_mm512_min_epu16(d[0], d[1]), _mm512_min_epu16(d[2], d[3]));
        if (_mm512_testn_epi16_mask(least, least) == 0) continue;
        for (std::size_t k = 0; k < 4; ++k) {
            if (_mm512_testn_epi16_mask(d[k], d[k]) == 0) continue;
            if (const __mmask32 h = LeadsAtAvx512<K>(s + i + 32 * k, want))
                return i + 32 * k + std::size_t(__builtin_ctz(h));
        }
    }
    for (; i + 32 + 2 <= n; i += 32)
        if (const __mmask32 h = LeadsAtAvx512<K>(s + i, want))
            return i + std::size_t(__builtin_ctz(h));
    return kNotFound;  // the scalar loop goes on from i
}

// The AVX2 form of the same: 16 starts per vector, four vectors per block.
VANTELLO_AVX2 inline __m256i Load256(const char16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <std::size_t K>
VANTELLO_AVX2 inline __m256i FirstHitsAvx2(__m256i a, const __m256i (&want)[K][3]) {
    __m256i hit = _mm256_cmpeq_epi16(a, want[0][0]);
    for (std::size_t k = 1; k < K; ++k)
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(a, want[k][0]));
    return hit;
}

// The starts among the 16 at p where a whole lead stands, two mask bits each.
template <std::size_t K>
VANTELLO_AVX2 inline unsigned LeadsAtAvx2(const char16_t* p, const __m256i (&want)[K][3]) {
    const __m256i a = Load256(p), b = Load256(p + 1), c = Load256(p + 2);
    const __m256i zero = _mm256_setzero_si256();
    __m256i hit = zero;
    for (std::size_t k = 0; k < K; ++k) {
        const __m256i miss = _mm256_or_si256(
            _mm256_or_si256(_mm256_xor_si256(a, want[k][0]), _mm256_xor_si256(b, want[k][1])),
            _mm256_xor_si256(c, want[k][2]));
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(miss, zero));
    }
    return unsigned(_mm256_movemask_epi8(hit));
}

template <std::size_t K>
VANTELLO_AVX2 std::size_t FindAvx2(const char16_t* s, std::size_t& i, std::size_t n,
                                   const Lead* leads) {
    __m256i want[K][3];
    for (std::size_t k = 0; k < K; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            want[k][j] = _mm256_set1_epi16(std::int16_t(leads[k][j]));
    for (; i + 64 + 2 <= n; i += 64) {
        const __m256i d[4] = {FirstHitsAvx2<K>(Load256(s + i), want),
                              FirstHitsAvx2<K>(Load256(s + i + 16), want),
                              FirstHitsAvx2<K>(Load256(s + i + 32), want),
                              FirstHitsAvx2<K>(Load256(s + i + 48), want)};
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(d[0], d[1]), _mm256_or_si256(d[2], d[3]));
        if (_mm256_testz_si256(any, any)) continue;
        for (std::size_t k = 0; k < 4; ++k) {
            if (_mm256_testz_si256(d[k], d[k])) continue;
            if (const unsigned bits = LeadsAtAvx2<K>(s + i + 16 * k, want))
                return i + 16 * k + std::size_t(__builtin_ctz(bits)) / 2;
        }
    }
    for (; i + 16 + 2 <= n; i += 16)
        if (const unsigned bits = LeadsAtAvx2<K>(s + i, want))
            return i + std::size_t(__builtin_ctz(bits)) / 2;
    return kNotFound;
}
#endif

}  // namespace

std::shared_ptr<const LeadScan> LeadScan::For(const std::vector<std::u16string>& literals) {
    if (literals.empty()) return nullptr;
    std::shared_ptr<LeadScan> scan(new LeadScan());
    for (const std::u16string& literal : literals) {
        if (literal.size() < kLength) return nullptr;
        Lead lead;
        std::copy_n(literal.begin(), kLength, lead.begin());
        const auto end = scan->leads_.begin() + std::ptrdiff_t(scan->count_);
        if (std::find(scan->leads_.begin(), end, lead) != end) continue;
        if (scan->count_ == kMaxLeads) return nullptr;
        scan->leads_[scan->count_++] = lead;
    }
    return scan;
}

std::size_t LeadScan::FindScalar(const char16_t* s, std::size_t i, std::size_t n) const {
    for (; i + kLength <= n; ++i)
        for (std::size_t k = 0; k < count_; ++k)
            if (s[i] == leads_[k][0] && s[i + 1] == leads_[k][1] && s[i + 2] == leads_[k][2])
                return i;
    return kNotFound;
}

std::size_t LeadScan::Find(std::u16string_view text, std::size_t from) const {
    const ScanLevel level = BestScanLevel();
    return Find(level, text, from);
}

std::size_t LeadScan::Find(ScanLevel level, std::u16string_view text, std::size_t from) const {
    const std::size_t n = text.size();
    const char16_t* const s = text.data();
    std::size_t i = from;
    if (i >= n) return kNotFound;
    if (level > BestScanLevel()) level = BestScanLevel();
#if defined(VANTELLO_LEAD_SCAN_X86)
    if (level >= ScanLevel::kAvx2) {
        const Lead* const leads = leads_.data();
        const std::size_t at = WithCount(count_, [&](auto k) {
            return level == ScanLevel::kAvx512 ? FindAvx512<k()>(s, i, n, leads)
                                               : FindAvx2<k()>(s, i, n, leads);
        });
        // Past the last whole vector (i), the scalar loop takes the units left.
        if (at != kNotFound) return at;
    }
#endif
    return FindScalar(s, i, n);
}

}  // namespace vantello::engine
