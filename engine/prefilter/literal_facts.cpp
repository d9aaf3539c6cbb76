// Each fact comes from a walk over the instruction graph from the entry, with explicit worklists.
// Lookahead bodies are stepped over (a lookahead consumes nothing); backreferences make the
// first-unit fact unknown because what they consume depends on the captures.
#include "engine/prefilter/literal_facts.h"

#include <algorithm>
#include <deque>

#include "engine/check.h"
#include "engine/prefilter/lead_scan.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/pair_screen.h"
#include "engine/program/instruction.h"
#include "engine/program/program_analysis.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

std::uint32_t MinLength(const Program& p) {
    // 0-1 breadth-first search: consuming instructions cost one unit, everything else nothing.
    std::vector<std::uint32_t> dist(p.code.size(), Program::kNone);
    std::deque<std::uint32_t> queue{0};
    dist[0] = 0;
    while (!queue.empty()) {
        const std::uint32_t pc = queue.front();
        queue.pop_front();
        const Inst& inst = p.code[pc];
        if (inst.op == Opcode::kMatch) return dist[pc];
        auto relax = [&](std::uint32_t next, std::uint32_t cost) {
            if (dist[pc] + cost < dist[next]) {
                dist[next] = dist[pc] + cost;
                if (cost == 0) {
                    queue.push_front(next);
                } else {
                    queue.push_back(next);
                }
            }
        };
        if (IsConsuming(inst.op)) {
            relax(pc + 1, 1);
        } else if (inst.op == Opcode::kBackRef || inst.op == Opcode::kBackRefFold) {
            relax(pc + 1, 0);  // may repeat an empty capture
        } else {
            ForEachEpsilonSuccessor(p, pc, [&](std::uint32_t next) { relax(next, 0); });
        }
    }
    // The compiler ends every program with a Match that the entry reaches.
    VANTELLO_ENGINE_CHECK(false && "Match unreachable from the entry");
    return 0;  // the safe answer without checks
}

// The units a consuming instruction accepts, or false when there are more than `limit`.
bool UnitsOf(const Program& p, const Inst& inst, std::size_t limit, std::vector<char16_t>& out) {
    out.clear();
    const CharClass units = AcceptedUnits(p, inst);
    for (const UnitRange& r : units.ranges()) {
        if (r.second - r.first + 1 + out.size() > limit) return false;
        for (std::uint32_t u = r.first; u <= r.second; ++u) out.push_back(char16_t(u));
    }
    return true;
}

// The first consuming instructions reached from `entry`; false when Match or a backreference
// is reached first (a match could end or be unknown there).
bool FirstConsuming(const Program& p, std::uint32_t entry, std::vector<std::uint32_t>& out) {
    bool known = true;
    WalkEntryClosure(
        p,
        [&](std::uint32_t pc) {
            const Opcode op = p.code[pc].op;
            if (IsConsuming(op)) {
                out.push_back(pc);
                return true;
            }
            if (op == Opcode::kMatch || op == Opcode::kBackRef || op == Opcode::kBackRefFold)
                known = false;
            return !known || op == Opcode::kMatch;
        },
        entry);
    return known;
}

// Pairs of units at offsets `depth` and `depth` + 1 of every match, as a superset (assertions
// and lookaheads are stepped over); empty when unknown or too many.
std::vector<std::uint64_t> UnitPairs(const Program& p, int depth) {
    constexpr std::size_t kMaxUnits = 64, kMaxPairs = 4096;
    std::vector<std::uint32_t> firsts, seconds;
    if (!FirstConsuming(p, 0, firsts) || firsts.size() > 256) return {};
    for (int d = 0; d < depth; ++d) {
        std::vector<std::uint32_t> next;
        for (std::uint32_t f : firsts)
            if (!FirstConsuming(p, f + 1, next)) return {};
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        if (next.size() > 256) return {};
        firsts = std::move(next);
    }
    std::vector<std::uint64_t> bits(65536 / 64, 0);
    std::vector<char16_t> a, b;
    std::size_t pairs = 0;
    for (std::uint32_t f : firsts) {
        if (!UnitsOf(p, p.code[f], kMaxUnits, a)) return {};
        seconds.clear();
        if (!FirstConsuming(p, f + 1, seconds)) return {};
        for (std::uint32_t s : seconds) {
            if (!UnitsOf(p, p.code[s], kMaxUnits, b)) return {};
            pairs += a.size() * b.size();
            if (pairs > kMaxPairs) return {};
            for (char16_t x : a)
                for (char16_t y : b) {
                    const std::uint32_t h = PairHash(x, y);
                    bits[h >> 6] |= std::uint64_t(1) << (h & 63);
                }
        }
    }
    return bits;
}

// The literals every match starts with, in the priority order of their paths, each path from
// the entry followed through exact units (a case-folded unit branches into the units it
// accepts) up to the first instruction that is not one, or `max_length` units. Assertions
// and lookaheads are stepped over (the set is then a superset). `exact`: every path reached
// Match right after its units, through nothing but Split and Jump. False: no such set (a path
// with no unit, a backreference first, too many literals or steps).
bool PrefixLiterals(const Program& p, std::size_t max_length, std::vector<std::u16string>& out,
                    bool& exact) {
    const std::size_t kMaxLiteralLength = max_length;
    constexpr std::size_t kMaxSteps = 100'000;
    struct Path {
        std::uint32_t pc;
        std::u16string units;
        std::uint32_t idle;  // instructions since the last unit: a cycle ends the literal
    };
    std::vector<Path> work{{0, {}, 0}};
    std::vector<char16_t> accepted;
    exact = true;
    std::size_t steps = 0;
    auto end_path = [&](Path& path, bool complete) {
        if (path.units.empty() || out.size() == LiteralSet::kMaxLiterals) return false;
        exact = exact && complete;
        out.push_back(std::move(path.units));
        return true;
    };
    while (!work.empty()) {
        Path path = std::move(work.back());
        work.pop_back();
        for (;;) {
            if (++steps > kMaxSteps) return false;
            const Inst& in = p.code[path.pc];
            if (path.idle > p.code.size()) {
                if (!end_path(path, false)) return false;
                break;
            }
            if (in.op == Opcode::kChar || in.op == Opcode::kCharFold) {
                if (path.units.size() == kMaxLiteralLength ||
                    !UnitsOf(p, in, LiteralSet::kMaxLiterals, accepted)) {
                    if (!end_path(path, false)) return false;
                    break;
                }
                // Later variants wait on the stack in reverse, so the first is taken first.
                for (std::size_t v = accepted.size(); v-- > 1;)
                    work.push_back({path.pc + 1, path.units + accepted[v], 0});
                path.units += accepted[0];
                path.pc += 1;
                path.idle = 0;
                if (work.size() > 4 * LiteralSet::kMaxLiterals) return false;
                continue;
            }
            ++path.idle;
            if (in.op == Opcode::kSplit) {
                work.push_back({in.b, path.units, path.idle});
                path.pc = in.a;
            } else if (in.op == Opcode::kJump) {
                path.pc = in.a;
            } else if (in.op == Opcode::kMatch) {
                if (!end_path(path, true)) return false;
                break;
            } else if (in.op == Opcode::kLookStart) {
                exact = false;
                path.pc = in.b;
            } else if (IsConsuming(in.op) || in.op == Opcode::kBackRef ||
                       in.op == Opcode::kBackRefFold || in.op == Opcode::kLookEnd) {
                if (!end_path(path, false)) return false;
                break;
            } else {
                exact = false;  // a group mark, a loop register or an assertion
                path.pc += 1;
            }
        }
    }
    return true;
}

}  // namespace

LiteralFacts ComputeLiteralFacts(const Program& p) {
    LiteralFacts facts;
    facts.min_length = MinLength(p);

    // Anchored: every path meets ^ (without Multiline) before consuming or matching.
    bool anchored = true;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Opcode op = p.code[pc].op;
        if (op == Opcode::kLineStart) return true;
        if (IsConsuming(op) || op == Opcode::kMatch || op == Opcode::kBackRef ||
            op == Opcode::kBackRefFold)
            anchored = false;
        return !anchored || IsConsuming(op) || op == Opcode::kMatch;
    });
    facts.anchored_start = anchored;

    // Line-anchored: the same walk, with the Multiline ^ as an anchor too.
    bool line_anchored = true;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Opcode op = p.code[pc].op;
        if (op == Opcode::kLineStart || op == Opcode::kLineStartMulti) return true;
        if (IsConsuming(op) || op == Opcode::kMatch || op == Opcode::kBackRef ||
            op == Opcode::kBackRefFold)
            line_anchored = false;
        return !line_anchored || IsConsuming(op) || op == Opcode::kMatch;
    });
    facts.line_anchored = line_anchored;

    // First units: the union of what the first consuming instructions accept.
    bool known = true;
    std::vector<UnitRange> first;
    WalkEntryClosure(p, [&](std::uint32_t pc) {
        const Inst& inst = p.code[pc];
        if (IsConsuming(inst.op)) {
            const CharClass units = AcceptedUnits(p, inst);
            first.insert(first.end(), units.ranges().begin(), units.ranges().end());
            return true;
        }
        switch (inst.op) {
            case Opcode::kMatch:
            case Opcode::kBackRef:
            case Opcode::kBackRefFold:
                known = false;
                return true;
            default:
                return !known;
        }
    });
    if (known) {
        CharClass set(std::move(first));
        if (!set.IsAll()) {
            facts.has_first_units = true;
            facts.first_units = std::move(set);
            for (const UnitRange& r : facts.first_units.ranges()) {
                facts.first_unit_count += std::size_t(r.second - r.first) + 1;
                for (std::uint32_t u = r.first;
                     u <= r.second &&
                     facts.first_unit_frequency < LiteralFacts::kFirstUnitFrequencyCap;
                     ++u)
                    facts.first_unit_frequency += UnitFrequency(char16_t(u));
            }
        }
    }

    if (facts.has_first_units) facts.pairs = UnitPairs(p, 0);
    if (!facts.pairs.empty()) facts.next_pairs = UnitPairs(p, 1);

    // Prefix: the straight run of exact units from the entry.
    for (std::uint32_t pc = 0; pc < p.code.size(); ++pc) {
        const Inst& inst = p.code[pc];
        if (inst.op == Opcode::kChar) {
            facts.prefix.push_back(char16_t(inst.a));
        } else if (inst.op != Opcode::kGroupStart && inst.op != Opcode::kGroupEnd) {
            break;
        }
    }

    // Folded prefix: the straight run of instructions that accept a few units each (kChar,
    // kCharFold, small classes) from the entry; group marks and zero-width assertions are
    // stepped over (a superset of the matches then starts with it). The instructions run in
    // order from the entry whatever jumps back into the run later.
    for (std::uint32_t pc = 0; pc < p.code.size(); ++pc) {
        const Inst& inst = p.code[pc];
        if (IsConsuming(inst.op)) {
            const std::optional<UnitChoice> choice = UnitChoiceOf(p, inst);
            if (!choice) break;
            facts.folded_prefix.push_back(*choice);
        } else if (inst.op != Opcode::kGroupStart && inst.op != Opcode::kGroupEnd &&
                   !IsAssertion(inst.op)) {
            break;
        }
    }

    // Several literals (a single one is the prefix above).
    std::vector<std::u16string> literals;
    bool exact = false;
    // Literals cut shorter where full ones are too many: a case-insensitive word branches at
    // every unit (2^8 spellings of an eight-letter word), its first three or four units do not.
    // Cut ones serve only while the nibble tables take them all (kMaxTeddyLiterals): the hashed
    // scan of a larger set of short literals passes more than the first-pair tests do.
    bool have_literals = false;
    for (const std::size_t max_length : {16, 4, 3}) {
        if (facts.prefix.empty() && !have_literals) {
            literals.clear();
            have_literals = PrefixLiterals(p, max_length, literals, exact) &&
                            (max_length == 16 || literals.size() <= LiteralSet::kMaxTeddyLiterals);
        }
    }
    if (have_literals) {
        // As a prefilter a literal that starts with another adds nothing; the whole pattern
        // keeps them all (the first in order wins where several match).
        if (!exact) {
            std::vector<std::u16string> kept;
            for (const std::u16string& l : literals) {
                bool covered = false;
                for (const std::u16string& other : literals)
                    covered = covered || (other.size() < l.size() && l.starts_with(other)) ||
                              (other == l && &other < &l);
                if (!covered) kept.push_back(l);
            }
            literals = std::move(kept);
        }
        // Alternatives that all start with one literal (^Sherlock Holmes|Sherlock Holmes$):
        // it is a prefix, found by the substring scan.
        if (std::all_of(literals.begin(), literals.end(),
                        [&](const std::u16string& l) { return l == literals[0]; }) &&
            literals[0].size() >= 2) {
            facts.prefix = literals[0];
            return facts;
        }
        facts.lead_scan = LeadScan::For(literals);
        facts.literal_set = LiteralSet::Build(std::move(literals));
        facts.literal_set_is_pattern = facts.literal_set && exact && p.group_count == 0;
    }
    // The pair test's screen, where the prefilter may use that test: no literal prefix, nor
    // a folded one, and more first units than a one-unit scan takes.
    if (facts.prefix.empty() && facts.folded_prefix.size() < 2 && facts.first_unit_count > 4)
        facts.pair_screen = PairScreen::For(facts.first_units, facts.pairs);
    return facts;
}

}  // namespace vantello::engine
