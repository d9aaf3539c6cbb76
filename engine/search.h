// The search strategy: the one place that decides how a search runs (which skip-ahead, which
// matcher). A Searcher lives for one subject; FindAll reuses it so that the matchers' state
// (the backtracker's visited set) carries over from one match to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/program.h"

namespace vantello::engine {

class Backtracker;
class LazyDfa;
class LookaheadTable;
class PikeVm;
class SpanCaptures;

// Visited sets above this many bits go to the breadth-first matcher instead (bounded memory).
inline constexpr std::uint64_t kMaxMemoBits = std::uint64_t(1) << 23;

// Which matcher runs a search: normally the strategy decides; tests force one to compare them.
enum class MatcherChoice { kAuto, kBacktracker, kPikeVm, kDfa };

class Searcher {
  public:
    Searcher(const Program& program, std::u16string_view subject,
             MatcherChoice choice = MatcherChoice::kAuto);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // The first match starting at or after `from`.
    bool Search(std::size_t from, std::span<std::int32_t> slots);
    std::uint64_t steps() const noexcept;

  private:
    std::size_t NextCandidate(std::size_t from) const;
    bool PairsAllow(std::size_t i) const;
    bool SearchBacktracking(std::size_t from, std::span<std::int32_t> slots);
    bool CapturesOnSpan(std::size_t start, std::size_t end, std::size_t stop,
                        std::span<std::int32_t> slots);

    const Program& program_;
    std::u16string_view subject_;
    std::unique_ptr<Backtracker> backtracker_;
    std::unique_ptr<PikeVm> pike_vm_;
    std::unique_ptr<LazyDfa> dfa_;
    std::unique_ptr<SpanCaptures> span_captures_;  // captures of the DFA's matches
    std::unique_ptr<LookaheadTable> lookaheads_;   // programs with lookaheads, no backreferences
    bool use_pike_vm_ = false;
    bool use_dfa_ = false;
    bool literal_only_ = false;      // the pattern is its literal prefix, nothing more
    bool literal_set_only_ = false;  // the pattern is an alternation of literals, nothing more
    std::uint64_t capture_steps_ = 0;
    std::uint64_t dfa_steps_before_ = 0;  // a pooled DFA's counter when this search took it
    bool dfa_gave_up_ = false;
    // Skip-ahead chosen once per subject from the literal facts.
    enum class Skip { kNone, kPrefix, kLiteralSet, kUnits, kPairs, kTable, kLineStarts };
    Skip skip_ = Skip::kNone;
    char16_t skip_units_[4] = {};
    std::size_t skip_unit_count_ = 0;
    std::uint64_t step_budget_ = ~std::uint64_t(0);
    std::uint64_t keyed_memo_after_ = 0;  // backreferences: see KeyedMemoAfter
};

}  // namespace vantello::engine
