// The compiled program: one instruction list shared by every matcher, plus what the matchers and
// the search strategy need to know about it. Immutable once the compiler returns it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/program/opcodes.h"
#include "engine/simd/unit_scan.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

struct Inst {
    Opcode op;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};

// A loop iteration whose emptiness is checked: between its SetMark and its CheckProgress the
// outcome of a state depends on whether the iteration has consumed anything yet. Regions nest;
// `parent` is the enclosing region at the same lookahead level.
struct CheckRegion {
    std::uint32_t reg;
    std::uint32_t parent;
    std::uint32_t depth;  // 1 for an outermost region
};

// Memo keys distinguish at most this many nested check regions; states deeper inside nested
// nullable loops whose every iteration is still empty are not memoised (backtracker) and such
// programs are not given to the Pike VM.
inline constexpr std::uint32_t kMaxContextDepth = 16;

class LiteralSet;
class ClassRun;

// Facts about the pattern's literals, found at compile time and used to skip ahead.
class PairScreen;
class LeadScan;

struct LiteralFacts {
    bool anchored_start = false;  // every match starts at position 0 (^ without Multiline)
    bool line_anchored =
        false;  // every match starts at 0 or after \n or \r (^ with or without Multiline)
    std::u16string prefix;  // every match starts with these units
    // Every match starts with a unit of each of these choices in turn (a case-folded literal:
    // each choice holds exactly the units its instruction accepts); empty when the first
    // consuming instruction accepts more than UnitChoice::kMaxUnits units.
    std::vector<UnitChoice> folded_prefix;
    bool has_first_units = false;  // every match starts with a unit of `first_units`
    CharClass first_units;
    // How many units `first_units` holds, and how often they occur in prose per 10,000 units
    // (UnitFrequency, summed up to kFirstUnitFrequencyCap): the prefilter's choice, made once.
    std::size_t first_unit_count = 0;
    std::uint32_t first_unit_frequency = 0;
    static constexpr std::uint32_t kFirstUnitFrequencyCap = 10'000;
    // Non-empty: a bit set over PairHash of the first two units of every match (each match is
    // at least two units long); an alternation of words gets few pairs where it has many units.
    std::vector<std::uint64_t> pairs;
    std::vector<std::uint64_t> next_pairs;  // non-empty: the same for the second and third units
    // Non-null: a vector screen for the pair test (pair_screen.h).
    std::shared_ptr<const PairScreen> pair_screen;
    // Non-null: every match starts with one of a few literals, found by their first units
    // (lead_scan.h).
    std::shared_ptr<const LeadScan> lead_scan;
    std::uint32_t min_length = 0;  // no match is shorter
    // Non-null: every match starts with one of these literals (literal_set.h). When
    // `literal_set_is_pattern`, the pattern is that alternation of literals and nothing more
    // (no groups, no assertions): the leftmost occurrence of the first literal in pattern order is
    // the match.
    std::shared_ptr<const LiteralSet> literal_set;
    bool literal_set_is_pattern = false;
};

struct DfaPool;
struct SpanCapturePlan;
struct OnePassPlan;
class WindowFilter;
class InnerLiteral;
class RequiredLiteral;
class AnchoredLiterals;
struct SearchPlan;

// A counted repeat run as a loop with a count (compiler.cpp): its bounds and the register that
// holds its count in the matchers' values.
struct Counter {
    std::uint32_t reg;
    std::uint32_t min;
    std::uint32_t max;  // Node::kUnbounded never occurs: an open repeat counts only to its min
};

struct Program {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::vector<Inst> code;  // starts at 0, ends at the Match instruction
    std::vector<CharClass> classes;
    std::uint32_t group_count = 0;
    std::uint32_t register_count = 0;
    unsigned flags = 0;
    bool has_backrefs = false;
    bool has_lookahead = false;
    std::uint32_t lookahead_depth = 0;  // deepest nesting of lookaheads
    // Counted repeats too large to copy out (compiler.cpp). Only the backtracker runs their
    // instructions: the other matchers refuse a program that has any.
    std::vector<Counter> counters;
    bool has_counters() const { return !counters.empty(); }
    // No match is shorter (from the syntax tree, counts multiplied out): the literal facts read
    // counter loops as open loops and cannot know it.
    std::uint32_t min_match_length = 0;

    // The matchers' value array: 2 * (group_count + 1) capture slots, then one pending group
    // start per group (index 0 unused), then the loop registers.
    std::uint32_t SlotCount() const { return 2 * (group_count + 1); }
    std::uint32_t PendingStart(std::uint32_t group) const { return SlotCount() + group; }
    std::uint32_t Register(std::uint32_t reg) const { return SlotCount() + group_count + 1 + reg; }
    std::uint32_t ValueCount() const { return SlotCount() + group_count + 1 + register_count; }

    // Memoisation layout (see backtrack.cpp): per instruction, the innermost check region it lies
    // in (kNone outside all) and, for instructions where states are memoised, the first of its
    // memo slots (one per possible context depth); kNone elsewhere.
    std::vector<CheckRegion> regions;
    std::vector<std::uint32_t> region_of;
    std::vector<std::uint32_t> memo_base;
    std::uint32_t memo_slots = 0;
    std::uint32_t max_region_depth = 0;

    std::uint32_t RegionDepth(std::uint32_t pc) const {
        return region_of[pc] == kNone ? 0 : regions[region_of[pc]].depth;
    }

    // The context of the state (pc, pos) in the backtracker's and the Pike VM's memo keys
    // (backtrack.cpp): how many of the innermost check regions around pc have consumed nothing
    // yet, i.e. whose register in `values` equals pos. Counting stops at limit + 1.
    std::uint32_t ContextDepth(std::uint32_t pc, std::int32_t pos, const std::int32_t* values,
                               std::uint32_t limit) const {
        std::uint32_t k = 0;
        for (std::uint32_t r = region_of[pc]; r != kNone && k <= limit; r = regions[r].parent) {
            if (values[Register(regions[r].reg)] != pos) break;
            ++k;
        }
        return k;
    }

    // The largest upper bound of a counted repeat (of a body that cannot match empty, with many
    // optional copies) that a compile for subjects shorter than it would open up
    // (CompileOptions::count_cap); 0: none.
    std::uint32_t cappable_count = 0;
    // A repeat runs as a counter only because the compile's expansion budget was short of the
    // largest program (CompileOptions::expansion_budget): compiled with the full budget, its
    // copies would fit and keep the linear matchers (Pattern::ProgramFor does that lazily).
    bool expansion_deferred = false;

    LiteralFacts facts;
    // Programs with backreferences: sets of units of which every match holds one
    // (required_units.h); no match starts past the last unit of any of them in the text.
    std::vector<CharClass> required_units;
    // Programs with backreferences whose every match ends at the text's end and holds a unit
    // (required_units.h, EndingUnits): the units a match's last one can be. A text that does not
    // end with one of them has no match.
    bool ends_at_text_end = false;
    CharClass ending_units;

    // The lazy DFA (lazy_dfa.h) accepts this program; its built states are kept between searches
    // in the pool (each DFA serves one search at a time).
    bool dfa_supported = false;
    std::shared_ptr<DfaPool> dfa_pool;
    // How captures are filled on the DFA's match bounds (span_captures.h); set with dfa_supported.
    std::shared_ptr<const SpanCapturePlan> span_plan;
    // The same with the end open, for patterns anchored at line starts with capturing groups
    // (SpanCaptures::MatchFrom); null otherwise.
    std::shared_ptr<const SpanCapturePlan> line_plan;
    // Non-null when the pattern is one unit class repeated greedily and nothing else
    // (class_run.h): its matches are found by a scan.
    std::shared_ptr<const ClassRun> class_run;
    // Non-null when the pattern is literals held to Multiline line starts or ends and nothing
    // else (anchored_literals.h): its matches are found by testing the prefilter's candidates.
    std::shared_ptr<const AnchoredLiterals> anchored_literals;
    // With line_plan, when the program is one-pass (one_pass.h): the line-start attempts run on
    // its table instead.
    std::shared_ptr<const OnePassPlan> one_pass;
    // Patterns whose lookaheads all stand at their end: the same pattern with those lookaheads'
    // bodies in line, which the lazy DFA accepts (trailing_lookahead.h); null otherwise.
    std::shared_ptr<const Program> bounds_program;
    // Short matches that must hold a literal past their first unit: a test that rejects
    // candidate starts (window_filter.h); null otherwise.
    std::shared_ptr<const WindowFilter> window_filter;
    // Matches that begin with a run of one unit class and then a unit outside it: candidate
    // starts found from that unit (inner_literal.h); null otherwise.
    std::shared_ptr<const InnerLiteral> inner_literal;
    // A literal (or a few) that every match holds after a weak start: candidate starts found
    // by stepping back from its occurrences (required_literal.h); null otherwise.
    std::shared_ptr<const RequiredLiteral> required_literal;
    // How automatic searches run (strategy.h), planned once from everything above; null only
    // while the program is being built.
    std::shared_ptr<const SearchPlan> plan;
};

// The structure every matcher relies on: a Match at the end and nowhere else, branch targets
// inside the program, each LookStart's continuation right after its LookEnd, class indexes in
// range, and the memo layout sized to the code. Checked after every compile in checked builds.
bool WellFormed(const Program& program);

// A readable listing, one instruction per line, for tests and debugging.
std::string DumpProgram(const Program& program);

}  // namespace vantello::engine
