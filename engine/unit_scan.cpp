#include "engine/unit_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

std::size_t FindUnits(std::u16string_view text, std::size_t from, std::u16string_view needle) {
    const std::size_t n = text.size();
    const std::size_t m = needle.size();
    if (m > n || from > n - m) return kNotFound;
    if (m == 1) return FindUnit(text, from, needle[0]);
    const char16_t* const s = text.data();
    const std::size_t last = n - m;  // last possible start
    std::size_t i = from;
    auto matches_at = [&](std::size_t at) {
        return std::memcmp(s + at + 1, needle.data() + 1, (m - 2) * sizeof(char16_t)) == 0;
    };
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(std::int16_t(needle[0]));
    const __m128i final = _mm_set1_epi16(std::int16_t(needle[m - 1]));
    for (; i + 8 <= last + 1; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, final))));
        while (mask) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask)) / 2;
            if (matches_at(at)) return at;
            mask &= mask - 1;
            mask &= mask - 1;  // two mask bits per unit
        }
    }
#endif
    for (; i <= last; ++i)
        if (s[i] == needle[0] && s[i + m - 1] == needle[m - 1] && matches_at(i)) return i;
    return kNotFound;
}

}  // namespace vantello::engine
