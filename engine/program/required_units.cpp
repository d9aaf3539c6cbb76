#include "engine/program/required_units.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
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

namespace {

// Per instruction: whether Match is reached from it without consuming, backreferences passed
// over as empty, never entering an instruction marked in `cut`. One backward walk over the
// reversed epsilon edges.
std::vector<bool> ReachesMatchEmpty(const Program& program, const std::vector<bool>& cut) {
    const std::size_t n = program.code.size();
    std::vector<std::vector<std::uint32_t>> into(n);
    for (std::uint32_t pc = 0; pc < n; ++pc) {
        const Opcode op = program.code[pc].op;
        if (op == Opcode::kBackRef || op == Opcode::kBackRefFold) {
            into[pc + 1].push_back(pc);
        } else if (!IsConsuming(op)) {
            ForEachEpsilonSuccessor(program, pc, [&](std::uint32_t to) { into[to].push_back(pc); });
        }
    }
    std::vector<bool> reaches(n, false);
    std::vector<std::uint32_t> pending{std::uint32_t(n - 1)};
    reaches[n - 1] = true;
    while (!pending.empty()) {
        const std::uint32_t pc = pending.back();
        pending.pop_back();
        for (const std::uint32_t from : into[pc]) {
            if (reaches[from] || cut[from]) continue;
            reaches[from] = true;
            pending.push_back(from);
        }
    }
    return reaches;
}

void AddUnits(const CharClass& set, std::vector<UnitRange>& units) {
    units.insert(units.end(), set.ranges().begin(), set.ranges().end());
}

// Adds the units a group's instructions accept (every copy of it); false when the group holds a
// backreference.
bool AddGroupUnits(const Program& program, std::uint32_t group, std::vector<UnitRange>& units) {
    std::uint32_t depth = 0;  // inside a copy of the group (copies do not nest)
    for (const Inst& in : program.code) {
        if (in.op == Opcode::kGroupStart && in.a == group) ++depth;
        if (in.op == Opcode::kGroupEnd && in.a == group && depth > 0) --depth;
        if (depth == 0) continue;
        if (in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold) return false;
        if (IsConsuming(in.op)) AddUnits(AcceptedUnits(program, in), units);
    }
    return true;
}

}  // namespace

std::optional<CharClass> EndingUnits(const Program& program) {
    const std::size_t n = program.code.size();
    if (n == 0 || n > kMaxProgramSize) return std::nullopt;
    const std::vector<bool> none(n, false);
    const std::vector<bool> reaches = ReachesMatchEmpty(program, none);
    if (reaches[0]) return std::nullopt;  // a match may be empty
    // Reaching Match without passing a `$` (without Multiline) from where a unit was consumed:
    // that match may end before the text's end.
    std::vector<bool> line_ends(n, false);
    for (std::size_t pc = 0; pc < n; ++pc) line_ends[pc] = program.code[pc].op == Opcode::kLineEnd;
    const std::vector<bool> reaches_unanchored = ReachesMatchEmpty(program, line_ends);
    // The consuming instructions and backreferences outside lookahead bodies: those reached
    // from the start (a body's units are not part of the match).
    std::vector<bool> reached(n, false);
    std::vector<std::uint32_t> pending{0};
    std::vector<UnitRange> units;
    while (!pending.empty()) {
        const std::uint32_t pc = pending.back();
        pending.pop_back();
        if (reached[pc]) continue;
        reached[pc] = true;
        const Inst& in = program.code[pc];
        if (in.op == Opcode::kMatch) continue;
        const bool backref = in.op == Opcode::kBackRef || in.op == Opcode::kBackRefFold;
        if (IsConsuming(in.op) || backref) {
            if (reaches_unanchored[pc + 1]) return std::nullopt;
            if (reaches[pc + 1]) {
                if (backref) {
                    if (!AddGroupUnits(program, in.a, units)) return std::nullopt;
                } else {
                    AddUnits(AcceptedUnits(program, in), units);
                }
            }
            pending.push_back(pc + 1);
        } else {
            ForEachEpsilonSuccessor(program, pc, [&](std::uint32_t to) { pending.push_back(to); });
        }
    }
    return CharClass(std::move(units));
}

}  // namespace vantello::engine
