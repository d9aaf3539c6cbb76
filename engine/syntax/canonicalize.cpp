// Canonicalize as a 64K-entry table expanded once from the generated run table
// (case_table.inc, made by tools/gen_case_table.js), plus the inverse orbits that class
// compilation needs to close a set under IgnoreCase.
#include "engine/syntax/canonicalize.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantello::engine {
namespace {

struct CaseRun {
    std::uint16_t first, last;
    std::int32_t delta;
    std::uint16_t stride;
};

constexpr CaseRun kCaseRuns[] = {
#include "engine/syntax/case_table.inc"
};

struct CaseTables {
    std::array<char16_t, 0x10000> canonical{};
    // For each unit with equivalents: [begin, end) into `orbit_units`.
    std::vector<std::uint32_t> orbit_begin;  // 0x10001 entries
    std::vector<char16_t> orbit_units;
    std::vector<char16_t> with_equivalents;

    CaseTables() {
        for (std::uint32_t u = 0; u < 0x10000; ++u) canonical[u] = char16_t(u);
        for (const CaseRun& run : kCaseRuns)
            for (std::uint32_t u = run.first; u <= run.last; u += run.stride)
                canonical[u] = char16_t(std::int32_t(u) + run.delta);
        // Units are equivalent when they share a canonical value; orbits of size > 1 give the
        // equivalents.
        std::vector<std::vector<char16_t>> by_canonical(0x10000);
        for (std::uint32_t u = 0; u < 0x10000; ++u)
            by_canonical[canonical[u]].push_back(char16_t(u));
        orbit_begin.assign(0x10001, 0);
        std::vector<std::vector<char16_t>> others(0x10000);
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            const auto& orbit = by_canonical[c];
            if (orbit.size() < 2) continue;
            for (char16_t a : orbit)
                for (char16_t b : orbit)
                    if (a != b) others[a].push_back(b);
        }
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            orbit_begin[u] = std::uint32_t(orbit_units.size());
            std::sort(others[u].begin(), others[u].end());
            others[u].erase(std::unique(others[u].begin(), others[u].end()), others[u].end());
            orbit_units.insert(orbit_units.end(), others[u].begin(), others[u].end());
            if (!others[u].empty()) with_equivalents.push_back(char16_t(u));
        }
        orbit_begin[0x10000] = std::uint32_t(orbit_units.size());
    }
};

const CaseTables& Tables() {
    static const CaseTables tables;
    return tables;
}

}  // namespace

char16_t Canonicalize(char16_t unit) noexcept {
    return Tables().canonical[unit];
}

std::span<const char16_t> CaseEquivalents(char16_t unit) noexcept {
    const CaseTables& t = Tables();
    return std::span<const char16_t>(t.orbit_units)
        .subspan(t.orbit_begin[unit], t.orbit_begin[unit + 1] - t.orbit_begin[unit]);
}

std::span<const char16_t> UnitsWithCaseEquivalents() noexcept {
    return Tables().with_equivalents;
}

}  // namespace vantello::engine
