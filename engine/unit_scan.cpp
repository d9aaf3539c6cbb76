#include "engine/unit_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vantello::engine {

std::size_t FindAnyUnit(std::u16string_view text, std::size_t from, std::span<const char16_t> units) {
    const std::size_t n = text.size();
    const char16_t* const s = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    __m128i want[4];
    for (std::size_t k = 0; k < 4; ++k)
        want[k] = _mm_set1_epi16(std::int16_t(units[k < units.size() ? k : 0]));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(block, want[0]), _mm_cmpeq_epi16(block, want[1]));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(block, want[2]), _mm_cmpeq_epi16(block, want[3])));
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        if (mask) return i + std::size_t(__builtin_ctz(mask)) / 2;
    }
#endif
    for (; i < n; ++i)
        for (char16_t u : units)
            if (s[i] == u) return i;
    return kNotFound;
}

std::size_t FindUnit(std::u16string_view text, std::size_t from, char16_t unit) {
    return FindAnyUnit(text, from, std::span<const char16_t>(&unit, 1));
}

namespace {

// A static guess of how common a unit is in ASCII/Latin and Cyrillic text (higher: more
// common). Only the order matters: the substring search tests the needle's two rarest units.
int UnitFrequency(char16_t u) {
    static constexpr char kLowerByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (u == ' ') return 255;
    if (u >= 'a' && u <= 'z') return 250 - 6 * int(std::strchr(kLowerByFrequency, u) - kLowerByFrequency);
    if (u >= 'A' && u <= 'Z')
        return 110 - 2 * int(std::strchr(kLowerByFrequency, u - 'A' + 'a') - kLowerByFrequency);
    if (u >= '0' && u <= '9') return 100;
    if (u == ',' || u == '.') return 170;
    if (u == '\n' || u == '\r') return 160;
    if (u < 0x20) return 10;
    if (u < 0x80) return 80;
    if (u >= 0x430 && u <= 0x44F) return 200;  // Cyrillic small letters
    if (u >= 0x410 && u <= 0x42F) return 90;   // Cyrillic capitals
    if (u < 0x100) return 40;
    return 30;
}

// The positions in the needle (at least two units) of its rarest unit and of the rarest other
// unit, preferring a different value for the second so that the two tests filter apart.
void PickRareUnits(std::u16string_view needle, std::size_t& first, std::size_t& second) {
    first = 0;
    for (std::size_t i = 1; i < needle.size(); ++i)
        if (UnitFrequency(needle[i]) < UnitFrequency(needle[first])) first = i;
    second = first == 0 ? 1 : 0;
    auto cost = [&](std::size_t i) { return UnitFrequency(needle[i]) + (needle[i] == needle[first] ? 1000 : 0); };
    for (std::size_t i = 0; i < needle.size(); ++i)
        if (i != first && cost(i) < cost(second)) second = i;
}

#if defined(__x86_64__) && defined(__GNUC__)
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Mask (two bits per unit) of the 16 starts from `at` whose units at offsets r1 and r2 equal c1, c2.
__attribute__((target("avx2"))) inline unsigned ProbeAvx2(const char16_t* s, std::size_t at, std::size_t r1,
                                                          std::size_t r2, char16_t c1, char16_t c2) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + r1));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + r2));
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi16(a, _mm256_set1_epi16(std::int16_t(c1))),
                                         _mm256_cmpeq_epi16(b, _mm256_set1_epi16(std::int16_t(c2))));
    return unsigned(_mm256_movemask_epi8(hit));
}

// The first start in `mask` (from ProbeAvx2 at `base`) where the whole needle occurs.
std::size_t VerifyCandidates(const char16_t* s, std::size_t base, unsigned mask, std::u16string_view needle) {
    for (; mask; mask &= mask - 1, mask &= mask - 1) {  // two mask bits per unit
        const std::size_t at = base + std::size_t(__builtin_ctz(mask)) / 2;
        if (std::memcmp(s + at, needle.data(), needle.size() * sizeof(char16_t)) == 0) return at;
    }
    return kNotFound;
}

// Candidates 32 positions per iteration: the units at offsets r1 and r2 of each candidate start
// are compared with the needle's, and only starts where both agree are verified in full. Returns
// the first match, or kNotFound with `i` at the first start not yet tested.
__attribute__((target("avx2"))) std::size_t FindPairAvx2(const char16_t* s, std::size_t& i, std::size_t last,
                                                         std::u16string_view needle, std::size_t r1,
                                                         std::size_t r2) {
    const char16_t c1 = needle[r1], c2 = needle[r2];
    for (; i + 32 <= last + 1; i += 32) {
        const unsigned lo = ProbeAvx2(s, i, r1, r2, c1, c2);
        const unsigned hi = ProbeAvx2(s, i + 16, r1, r2, c1, c2);
        if ((lo | hi) == 0) continue;
        std::size_t at = VerifyCandidates(s, i, lo, needle);
        if (at == kNotFound) at = VerifyCandidates(s, i + 16, hi, needle);
        if (at != kNotFound) return at;
    }
    for (; i + 16 <= last + 1; i += 16) {
        const std::size_t at = VerifyCandidates(s, i, ProbeAvx2(s, i, r1, r2, c1, c2), needle);
        if (at != kNotFound) return at;
    }
    return kNotFound;
}
#endif

}  // namespace

std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle) {
    const std::size_t n = text.size();
    const std::size_t m = needle.size();
    if (m > n || from > n - m) return kNotFound;
    if (m == 1) return FindUnit(text, from, needle[0]);
    const char16_t* const s = text.data();
    const std::size_t last = n - m;  // last possible start
    std::size_t i = from;
    // Testing the two rarest units of the needle rather than its first and last ones keeps
    // false candidates few on ordinary text ("Sherlock Holmes": S and H, not S and s).
    std::size_t r1, r2;
    PickRareUnits(needle, r1, r2);
    auto matches_at = [&](std::size_t at) {
        return std::memcmp(s + at, needle.data(), m * sizeof(char16_t)) == 0;
    };
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) {
        const std::size_t at = FindPairAvx2(s, i, last, needle, r1, r2);
        if (at != kNotFound) return at;
    }
#endif
#if defined(__SSE2__)
    const __m128i c1 = _mm_set1_epi16(std::int16_t(needle[r1]));
    const __m128i c2 = _mm_set1_epi16(std::int16_t(needle[r2]));
    for (; i + 8 <= last + 1; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + r1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + r2));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, c1), _mm_cmpeq_epi16(b, c2))));
        while (mask) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask)) / 2;
            if (matches_at(at)) return at;
            mask &= mask - 1;
            mask &= mask - 1;  // two mask bits per unit
        }
    }
#endif
    for (; i <= last; ++i)
        if (s[i + r1] == needle[r1] && s[i + r2] == needle[r2] && matches_at(i)) return i;
    return kNotFound;
}

}  // namespace vantello::engine
