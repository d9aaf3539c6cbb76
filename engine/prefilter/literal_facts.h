// Literal facts: what every match must look like at its start, derived from the program at
// compile time for the search strategy's skip-ahead.
#pragma once

#include "engine/program/program.h"

namespace vantello::engine {

LiteralFacts ComputeLiteralFacts(const Program& program);

// The bit of LiteralFacts::pairs for the units a, b (ASCII pairs never collide).
inline std::uint32_t PairHash(char16_t a, char16_t b) noexcept {
    return ((std::uint32_t(a) << 7) ^ b ^ (std::uint32_t(a) >> 9) ^ (std::uint32_t(b) >> 9)) &
           0xFFFF;
}

// Whether the pair bit set `bits` (LiteralFacts::pairs, next_pairs) holds the units a, b.
inline bool HasPair(const std::uint64_t* bits, char16_t a, char16_t b) noexcept {
    const std::uint32_t h = PairHash(a, b);
    return (bits[h >> 6] >> (h & 63)) & 1;
}

}  // namespace vantello::engine
