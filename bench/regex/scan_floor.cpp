// The UTF-16 scan floor (see scan_floor.h).
#include "bench/regex/scan_floor.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vantello::bench {
namespace {

#if defined(__x86_64__)

// The vector loop only finds the block of 32 units (four vectors of 8) that holds a match; the
// plain loop then starts at that block and finds the exact position. With n = 70 and a match at
// 40, it breaks at i = 32 and the plain loop returns 40. With no match, the vectors cover 0 to 63
// and the plain loop 64 to 69.
std::size_t FindUnitSse2(const char16_t* text, std::size_t n, char16_t unit) {
    const __m128i needle = _mm_set1_epi16(static_cast<short>(unit));
    std::size_t i = 0;
    // Written as i + 32 <= n so that no load reads past the end; the loads are the unaligned kind
    // because text may start anywhere.
    for (; i + 32 <= n; i += 32) {
        const auto* p = reinterpret_cast<const __m128i*>(text + i);
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(p), needle);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), needle);
        const __m128i c = _mm_cmpeq_epi16(_mm_loadu_si128(p + 2), needle);
        const __m128i d = _mm_cmpeq_epi16(_mm_loadu_si128(p + 3), needle);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
    }
    for (; i < n; ++i) {
        if (text[i] == unit) return i;
    }
    return n;
}

// Same scheme with 64 units per step. The target attribute lets this function use AVX2 in a build
// for plain x86-64, so it may be called only after the processor check in FindUnit.
__attribute__((target("avx2"))) std::size_t FindUnitAvx2(const char16_t* text, std::size_t n,
                                                         char16_t unit) {
    const __m256i needle = _mm256_set1_epi16(static_cast<short>(unit));
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const auto* p = reinterpret_cast<const __m256i*>(text + i);
        const __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(p), needle);
        const __m256i b = _mm256_cmpeq_epi16(_mm256_loadu_si256(p + 1), needle);
        const __m256i c = _mm256_cmpeq_epi16(_mm256_loadu_si256(p + 2), needle);
        const __m256i d = _mm256_cmpeq_epi16(_mm256_loadu_si256(p + 3), needle);
        // testz gives 1 when the combined compare result is all zero, so the negation means that
        // some unit in the block matched.
        if (!_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)),
                                _mm256_set1_epi8(-1)))
            break;
    }
    for (; i < n; ++i) {
        if (text[i] == unit) return i;
    }
    return n;
}

// Same scheme with 128 units per step. Here a compare yields a 32-bit mask, one bit per unit, so
// the four results are combined with ordinary integer ORs. It too needs the processor check first.
__attribute__((target("avx512bw"))) std::size_t FindUnitAvx512(const char16_t* text, std::size_t n,
                                                               char16_t unit) {
    const __m512i needle = _mm512_set1_epi16(static_cast<short>(unit));
    std::size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const auto* p = reinterpret_cast<const __m512i*>(text + i);
        const __mmask32 a = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p), needle);
        const __mmask32 b = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p + 1), needle);
        const __mmask32 c = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p + 2), needle);
        const __mmask32 d = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(p + 3), needle);
        if ((a | b | c | d) != 0) break;
    }
    for (; i < n; ++i) {
        if (text[i] == unit) return i;
    }
    return n;
}

#endif

}  // namespace

std::size_t FindUnit(std::u16string_view text, char16_t unit) {
#if defined(__x86_64__)
    // A function-local static is initialised once, even with several threads. The widest set is
    // tested first, as a processor with AVX-512BW also has AVX2.
    static const int level = __builtin_cpu_supports("avx512bw") ? 2
                             : __builtin_cpu_supports("avx2")   ? 1
                                                                : 0;
    if (level == 2) return FindUnitAvx512(text.data(), text.size(), unit);
    if (level == 1) return FindUnitAvx2(text.data(), text.size(), unit);
    return FindUnitSse2(text.data(), text.size(), unit);
#else
    // std::find returns end() when nothing matches, which becomes text.size(), the same answer as
    // the vector versions give.
    return static_cast<std::size_t>(std::find(text.begin(), text.end(), unit) - text.begin());
#endif
}

// One flag for each of the 65,536 possible units, then a search downwards from 0xFFFF; an empty
// text therefore yields 0xFFFF.
char16_t AbsentUnit(std::u16string_view text) {
    std::vector<bool> present(0x10000);
    for (char16_t u : text) present[u] = true;
    for (std::size_t u = 0xFFFF; u > 0; --u) {
        if (!present[u]) return static_cast<char16_t>(u);
    }
    return 0;  // every other unit occurs: only 0 can be left
}

// ok is set only at the very end, so each early return leaves a floor that the report prints as
// having no figure, with the message as the reason.
ScanFloor MeasureScanFloor(const Haystack& haystack, const TimingPolicy& policy) {
    ScanFloor floor;
    const std::u16string_view text = haystack.utf16;
    // An empty text has no unit to pick, and size() - 1 would wrap around. For 70 units the index
    // is 70 - 1 - 10 = 59; for a single unit it is 0.
    if (!text.empty()) {
        // A present unit late in the text: the vector loop must stop at its first occurrence.
        const char16_t present = text[text.size() - 1 - text.size() / 7];
        const auto expected =
            static_cast<std::size_t>(std::find(text.begin(), text.end(), present) - text.begin());
        // The expected position is the first occurrence of that unit, which may lie well before
        // the index it was picked from.
        if (FindUnit(text, present) != expected) {
            floor.message = "FindUnit disagrees with std::find: no floor";
            return floor;
        }
    }
    const char16_t absent = AbsentUnit(text);
    std::size_t found = 0;
    floor.timing = Measure([&] { found = FindUnit(text, absent); }, policy);
    // Confirms that the timed pass read the whole text. It also covers AbsentUnit's fallback of 0:
    // if 0 occurs as well, the scan stops early and the figure is rejected.
    if (found != text.size()) {
        floor.message = "the absent unit was found: no floor";
        return floor;
    }
    floor.ok = true;
    return floor;
}

}  // namespace vantello::bench
