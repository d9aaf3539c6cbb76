#include "engine/prefilter/pair_screen.h"

#include <algorithm>
#include <bit>
#include <bitset>

#include "engine/prefilter/literal_facts.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VANTELLO_PAIR_SCREEN_X86 1
#endif

namespace vantello::engine {
namespace {

// Marks `unit` (ASCII) as one of bucket k's in a pair of nibble tables.
void Add(std::uint8_t (&low)[16], std::uint8_t (&high)[16], char16_t unit, unsigned k) {
    low[unit & 15] |= std::uint8_t(1u << k);
    high[unit >> 4] |= std::uint8_t(1u << k);
}

}  // namespace

std::shared_ptr<const PairScreen> PairScreen::For(const CharClass& first_units,
                                                  const std::vector<std::uint64_t>& pairs) {
    if (pairs.empty()) return nullptr;
    // ASCII first units grouped by the ASCII units that may follow them (ASCII pairs never
    // share a hash, so a set bit for (a, b) means a match may start with ab).
    struct Bucket {
        std::bitset<128> firsts, seconds;
    };
    std::vector<Bucket> groups;
    for (char16_t a = 0; a < 128; ++a) {
        if (!first_units.Contains(a)) continue;
        std::bitset<128> followers;
        for (char16_t b = 0; b < 128; ++b)
            if (HasPair(pairs.data(), a, b)) followers.set(b);
        if (followers.none()) continue;  // only units beyond ASCII follow it
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Bucket& g) { return g.seconds == followers; });
        if (same == groups.end()) same = groups.insert(groups.end(), Bucket{{}, followers});
        same->firsts.set(a);
    }
    if (groups.empty()) return nullptr;
    // In prose (UnitFrequency, per 10,000 units), the share of positions a bucket lets through
    // is about that of its first units times that of its second units. Past a half the pair
    // test might as well run everywhere (\w\w: nearly every position inside words).
    double passing = 0;
    for (const Bucket& g : groups) {
        double firsts = 0, seconds = 0;
        for (char16_t u = 0; u < 128; ++u) {
            if (g.firsts.test(u)) firsts += UnitFrequency(u) / 10'000.0;
            if (g.seconds.test(u)) seconds += UnitFrequency(u) / 10'000.0;
        }
        passing += firsts * seconds;
    }
    if (passing > 0.5) return nullptr;
    // Eight buckets, one bit of a byte each; more groups share them (a superset).
    std::shared_ptr<PairScreen> screen(new PairScreen());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const unsigned k = unsigned(g % 8);
        for (char16_t u = 0; u < 128; ++u) {
            if (groups[g].firsts.test(u)) Add(screen->first_low_, screen->first_high_, u, k);
            if (groups[g].seconds.test(u)) Add(screen->second_low_, screen->second_high_, u, k);
        }
    }
    return screen;
}

#if VANTELLO_PAIR_SCREEN_X86
namespace {

// Per lane of `bytes` (16 ASCII units, others with the top bit set): the buckets its unit is in
// by the nibble tables `low` and `high` (a unit beyond ASCII is in none).
__attribute__((target("avx2"))) __m128i Buckets(__m128i bytes, __m128i low, __m128i high) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low_nibbles = _mm_and_si128(bytes, nibble);
    const __m128i high_nibbles = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    return _mm_and_si128(_mm_shuffle_epi8(low, low_nibbles), _mm_shuffle_epi8(high, high_nibbles));
}

// Sixteen units as bytes: ASCII units as they are, every other unit with its top bit set.
__attribute__((target("avx2"))) __m128i Bytes(const char16_t* at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
    const __m128i low7 = _mm_set1_epi16(0x007F);
    const __m128i above = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // 0xFF per ASCII lane (the signed pack keeps -1 as -1).
    const __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, above), zero),
                                          _mm_cmpeq_epi16(_mm_and_si128(b, above), zero));
    const __m128i units = _mm_packus_epi16(_mm_and_si128(a, low7), _mm_and_si128(b, low7));
    return _mm_or_si128(units, _mm_andnot_si128(ascii, _mm_set1_epi8(static_cast<char>(0x80))));
}

}  // namespace

// The units at..at+15 as first units, those at at+1..at+16 as second units: a position passes
// when the two share a bucket, or either unit is beyond ASCII.
__attribute__((target("avx2"))) unsigned PairScreen::Passing(const char16_t* at) const {
    auto table = [](const std::uint8_t(&t)[16]) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
    };
    const __m128i first = Bytes(at);
    const __m128i second = Bytes(at + 1);
    const __m128i shared = _mm_and_si128(Buckets(first, table(first_low_), table(first_high_)),
                                         Buckets(second, table(second_low_), table(second_high_)));
    const unsigned none = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(shared, _mm_setzero_si128())));
    const unsigned beyond_ascii = unsigned(_mm_movemask_epi8(_mm_or_si128(first, second)));
    return (~none | beyond_ascii) & 0xFFFFu;
}
#else
unsigned PairScreen::Passing(const char16_t*) const {
    return 0xFFFFu;
}
#endif

}  // namespace vantello::engine
