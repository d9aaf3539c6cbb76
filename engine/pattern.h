// The regular-expression engine of Vantello: the VBScript RegExp flavour (ECMAScript 3rd edition
// patterns with the lenient grammar of the later editions' Annex B) over UTF-16 code units.
// No Qt, no COM. Everything here is immutable after Compile and safe to share between threads.
//
// The public face is this header with error.h, flags.h, search.h and replace.h; the engine's own
// tools and tests reach further. Map of the units, one folder per role:
//
//   pattern.cpp        this class: compile (parse, compile, literal facts, plan), search,
//                      global iteration
//   strategy           the plan: the one place that decides how a program's searches run
//   search.cpp         executes the plan on a subject (Searcher)
//   replace.cpp        the replacement text's $ tokens
//   error.cpp          error numbers, their texts and the Error exception
//   flags.h            the pattern's flags
//   check.h            the engine's invariant checks (on in Debug, sanitizer and fuzzing builds)
//
//   syntax/            pattern text -> syntax tree
//     parser           pattern text -> syntax tree, with the flavour's syntax errors
//     syntax_tree      the tree the parser builds and the compiler reads
//     char_class       sets of code units: classes, class escapes and '.'
//     canonicalize     IgnoreCase: the flavour's Canonicalize and case closures
//     case_table.inc   its generated table (tools/gen_case_table.js)
//
//   program/           syntax tree -> program, and what is known about a program
//     compiler         syntax tree -> program (repeats expanded, IgnoreCase resolved, memo layout)
//     opcodes.h        the one list of instructions
//     program          the compiled program shared by every matcher
//     instruction      what each instruction accepts or asserts at a position
//     program_analysis the instruction graph's edges, joins and lookahead bodies
//     required_units   units every match holds: past which position no match can start
//     trailing_lookahead  lookaheads at the pattern's end run in line, for the lazy DFA
//
//   prefilter/         skip-ahead to candidate starts (no false negatives)
//     literal_facts    what every match looks like at its start, worked out at compile time
//     prefilter        runs the cheapest skip-ahead the facts allow (the plan picks it)
//     literal_set      a few dozen literals at once (Teddy nibble tables)
//     lead_scan        two to four rare literals by their first three units
//     pair_screen      a vector screen in front of the first-two-units pair test
//     inner_literal    a literal after runs of classes: scan for it, step back over the runs
//     required_literal a literal every match holds after a weak start: candidate starts from
//                      its occurrences, stepping back over what may precede it
//     window_filter    rejects candidates with no required literal within the match's reach
//
//   matchers/          find a match (its bounds, its captures)
//     lazy_dfa         match bounds by a lazy DFA (forward end, reverse start)
//     dfa_pool         keeps a program's DFA states between searches
//     keep_computed.h  a compiler barrier for the table-driven scan loops
//     span_captures    the captures of a match whose bounds are known (bit-state backtracker)
//     one_pass         the captures in one forward scan, for one-pass programs
//     backtrack        the backtracker (memoised: linear without backreferences)
//     backtrack_plan   its straight-line attempts for programs that never choose
//     backref_memo     its set of failed states for programs with backreferences
//     pike_vm          the breadth-first matcher for long subjects (bounded memory)
//     lookahead_table  lookahead outcomes for a whole subject in one right-to-left pass
//     class_run        patterns that are one class repeated: the match by a scan
//     anchored_literals  literals held to line starts or ends: each branch tested in place
//
//   simd/              vectorised scans over UTF-16 text (run-time picked AVX-512BW, AVX2, SSE2)
//     unit_scan        a unit, a few units, a string of units, a string of unit choices
//     choice_finder    the case-insensitive substring search (unit_scan.h's ChoiceFinder)
//     range_scan       the backtracker's hot loops over a few unit ranges
//     count_dispatch.h one instantiation per count of units
//
//   com/               the engine's COM server (RegExp, Match, SubMatches)
//   tools/             gen_case_table.js
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "engine/flags.h"

namespace vantello::engine {

// The work bound of a search unless its settings say otherwise (search.h, SearchLimits):
// half a second to four seconds of the matchers' work on the development machine.
inline constexpr std::uint64_t kDefaultMaxWork = 1'000'000'000;

// Work done by a search: instructions executed by the matchers. For no-hang tests and benchmarks.
struct SearchStats {
    std::uint64_t steps = 0;
};

struct Program;
struct SearchLimits;

// All matches of one FindAll: groupCount()+1 pairs of offsets per match, stored flat.
class MatchList {
  public:
    MatchList() = default;
    MatchList(int group_count, std::vector<std::int32_t> slots)
        : group_count_(group_count), slots_(std::move(slots)) {}
    int groupCount() const noexcept { return group_count_; }
    std::size_t size() const noexcept { return slots_.size() / Stride(); }
    std::span<const std::int32_t> slots(std::size_t i) const {
        return std::span<const std::int32_t>(slots_).subspan(i * Stride(), Stride());
    }
    std::int32_t start(std::size_t i) const { return slots_[i * Stride()]; }
    std::int32_t end(std::size_t i) const { return slots_[i * Stride() + 1]; }

  private:
    friend class Pattern;
    std::size_t Stride() const noexcept { return 2 * std::size_t(group_count_ + 1); }
    int group_count_ = 0;
    std::vector<std::int32_t> slots_;
};

// A compiled pattern. Cheap to copy (the program is shared).
// Slots of one match: slots[0], slots[1] = the whole match [start, end); slots[2k], slots[2k+1] =
// group k; -1, -1 = the group did not take part.
class Pattern {
  public:
    // Throws Error: 5017..5021 with the offset of the fault, 7 when memory runs out.
    static Pattern Compile(std::u16string_view pattern, unsigned flags);

    int groupCount() const noexcept;
    unsigned flags() const noexcept;

    // The first match that starts at or after `from` (from <= subject.size()). `slots` must hold
    // 2 * (groupCount() + 1) entries. Throws Error(kErrTooComplex) when the search would need
    // more work than its bound (`limits`, null: the defaults), Error(kErrOutOfMemory) when
    // memory runs out or the subject is longer than INT32_MAX units.
    bool Search(std::u16string_view subject, std::size_t from, std::span<std::int32_t> slots,
                SearchStats* stats = nullptr, const SearchLimits* limits = nullptr) const;
    // Whether a match exists (searching from position 0).
    bool Test(std::u16string_view subject, const SearchLimits* limits = nullptr) const;
    // global: every match, left to right, with the flavour's empty-match rule; otherwise at most
    // the first match.
    MatchList FindAll(std::u16string_view subject, bool global, SearchStats* stats = nullptr,
                      const SearchLimits* limits = nullptr) const;
    // The same into `out`, whose storage is reused: a caller that searches again and again (a
    // benchmark, a batch tool) keeps its memory instead of faulting in fresh pages each time.
    // On an exception `out` is left empty.
    void FindAll(std::u16string_view subject, bool global, MatchList& out,
                 SearchStats* stats = nullptr, const SearchLimits* limits = nullptr) const;
    // Replaces the first match (or every match) by `replacement` with its $ tokens expanded.
    std::u16string Replace(std::u16string_view subject, std::u16string_view replacement,
                           bool global, const SearchLimits* limits = nullptr) const;

    // The pattern compiled for subjects of at most `count_cap` units, whatever its size (what
    // ProgramFor does for large programs only): for the fuzzers, which check that it finds what
    // the full program finds.
    static Pattern CompileCapped(std::u16string_view pattern, unsigned flags,
                                 std::uint32_t count_cap);

    // The compiled program, for the engine's own tools and tests.
    const Program& program() const noexcept { return *program_; }
    // The program a search of a subject of this length runs: program(), or the same pattern
    // compiled again: for subjects no longer than a cap at least this length, when that makes a
    // large counted repeat small (CompileOptions::count_cap), and with the copies of counted
    // repeats that Compile left as counters to keep its cost linear in the pattern's length
    // (Program::expansion_deferred), once the subject can hold a match. Searchers built outside
    // this class take it from here. Throws Error(kErrOutOfMemory) when memory runs out.
    std::shared_ptr<const Program> ProgramFor(std::size_t subject_length) const;

  private:
    struct CappedPrograms;
    Pattern(std::shared_ptr<const Program> program, std::shared_ptr<CappedPrograms> capped)
        : program_(std::move(program)), capped_(std::move(capped)) {}
    std::shared_ptr<const Program> program_;
    // Null unless the program has a counted repeat worth capping (Program::cappable_count) or
    // copies left for later (Program::expansion_deferred).
    std::shared_ptr<CappedPrograms> capped_;
};

}  // namespace vantello::engine
