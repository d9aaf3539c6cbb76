// The regular-expression engine of Vantello: the VBScript RegExp flavour (ECMAScript 3rd edition
// patterns with the lenient grammar of the later editions' Annex B) over UTF-16 code units.
//
// Pipeline (one file per stage):
//   parser.cpp       pattern text  -> syntax tree (syntax_tree.h)
//   compiler.cpp     syntax tree   -> program (program.h, opcodes.h)
//   literal_facts.cpp program      -> facts used to skip ahead (prefix, first units, anchoring)
//   instruction.h    what each instruction accepts; program_analysis.h: the graph analyses
//   search.cpp       the one place that decides how a search runs
//   prefilter.cpp    skip-ahead to candidate starts; unit_scan.cpp: its vectorised scans
//   lazy_dfa.cpp     match bounds by a lazy DFA (dfa_pool.cpp keeps its states between
//                    searches); span_captures.cpp fills their captures
//   backtrack.cpp    the backtracking matcher (memoised: linear without backreferences);
//                    required_units.cpp: past which position no match can start
//   pike_vm.cpp      the breadth-first matcher for long subjects (bounded memory)
//   lookahead_table.cpp  lookahead outcomes for a whole subject in one right-to-left pass
//   trailing_lookahead.cpp  lookaheads at the pattern's end run in line, for the lazy DFA
//   pattern.cpp      this class: compile, search, global iteration; replace.cpp: $ tokens
//   check.h          the engine's invariant checks (on in Debug, sanitizer and fuzzing builds)
//
// No Qt, no COM. Everything here is immutable after Compile and safe to share between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantello::engine {

enum Flags : unsigned { kNone = 0, kIgnoreCase = 1, kMultiline = 2 };

// Error numbers of the flavour (the COM layer reports them as HRESULT 0x800A0000 + number).
// Their texts: ErrorDescription (error.cpp).
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrSyntax = 5017;
inline constexpr int kErrUnexpectedQuantifier = 5018;
inline constexpr int kErrExpectedBracket = 5019;
inline constexpr int kErrExpectedParen = 5020;
inline constexpr int kErrInvalidRange = 5021;
// Our own: the search would need more work than its bound (SearchLimits::max_work).
inline constexpr int kErrTooComplex = 5090;

// The work bound of a search unless its settings say otherwise (search.h, SearchLimits): about
// one to two seconds of the matchers' work on the development machine.
inline constexpr std::uint64_t kDefaultMaxWork = 1'000'000'000;

// The description of an error number (ASCII); empty for a number we do not define.
std::string_view ErrorDescription(int number);

// A compile or match failure. For pattern errors offset() is the code-unit offset of the fault:
// the offending character, the start of the offending construct, or the pattern's length when a
// closing ']' or ')' is missing. Match-time errors carry kNoOffset.
class Error : public std::runtime_error {
  public:
    static constexpr std::size_t kNoOffset = std::size_t(-1);
    explicit Error(int number, std::size_t offset = kNoOffset);
    int number() const noexcept { return number_; }
    std::size_t offset() const noexcept { return offset_; }

  private:
    int number_;
    std::size_t offset_;
};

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
    // compiled for subjects no longer than a cap at least this length, when that makes a large
    // counted repeat small (CompileOptions::count_cap). Searchers built outside this class take it
    // from here. Throws Error(kErrOutOfMemory) when memory runs out.
    std::shared_ptr<const Program> ProgramFor(std::size_t subject_length) const;

  private:
    struct CappedPrograms;
    Pattern(std::shared_ptr<const Program> program, std::shared_ptr<CappedPrograms> capped)
        : program_(std::move(program)), capped_(std::move(capped)) {}
    std::shared_ptr<const Program> program_;
    // Null unless the program has a counted repeat worth capping (Program::cappable_count).
    std::shared_ptr<CappedPrograms> capped_;
};

}  // namespace vantello::engine
