#include "engine/program/required_units.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

// Each candidate costs one walk over the program: larger programs, and candidates past the
// first few, are not worth it at compile time.
constexpr std::size_t kMaxProgramSize = 4000;
constexpr std::size_t kMaxCandidates = 64;
constexpr std::size_t kMaxSets = 4;

// How many units a set holds, and for a single unit how common it is in text: rarer first.
std::uint64_t Commonness(const CharClass& units) {
    std::uint64_t size = 0;
    for (const UnitRange& r : units.ranges()) size += std::uint64_t(r.second - r.first) + 1;
    if (size == 1) return UnitFrequency(units.ranges().front().first);
    return std::uint64_t(size) << 16;
}

}  // namespace

std::vector<CharClass> RequiredUnits(const Program& program) {
    std::vector<CharClass> required;
    if (program.code.empty() || program.code.size() > kMaxProgramSize) return required;
    // The consuming instructions outside lookahead bodies: those reached from the start.
    std::vector<bool> reached(program.code.size(), false);
    std::vector<std::uint32_t> pending{0};
    std::vector<std::tuple<std::uint64_t, std::uint32_t, CharClass>> candidates;
    while (!pending.empty()) {
        const std::uint32_t pc = pending.back();
        pending.pop_back();
        if (reached[pc]) continue;
        reached[pc] = true;
        const Inst& in = program.code[pc];
        if (in.op == Opcode::kMatch) continue;
        if (IsConsuming(in.op)) {
            CharClass units = AcceptedUnits(program, in);
            const std::uint64_t commonness = Commonness(units);
            candidates.emplace_back(commonness, pc, std::move(units));
        }
        if (IsConsuming(in.op) || in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold)
            pending.push_back(pc + 1);
        else
            ForEachEpsilonSuccessor(program, pc, [&](std::uint32_t to) { pending.push_back(to); });
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);
    std::vector<bool> cut(program.code.size(), false);
    for (auto& candidate : candidates) {
        if (required.size() == kMaxSets) break;
        CharClass& units = std::get<2>(candidate);
        const auto same = [&](const CharClass& kept) { return kept.ranges() == units.ranges(); };
        if (units.empty() || std::any_of(required.begin(), required.end(), same)) continue;
        const std::uint32_t pc = std::get<1>(candidate);
        cut[pc] = true;
        if (!ReachesMatchAvoiding(program, cut)) required.push_back(std::move(units));
        cut[pc] = false;
    }
    return required;
}

}  // namespace vantello::engine
