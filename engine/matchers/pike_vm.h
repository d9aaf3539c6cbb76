// The breadth-first matcher (Pike VM) for subjects too long for the backtracker's visited set.
// Same results as the backtracker for patterns without backreferences; memory depends on the
// program size only. Tested by tests/engine/semantics_test.cpp (forced on) and large_input_test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/program/program.h"

namespace vantello::engine {

// Lookahead bodies are run as nested searches, one nesting level of the machine stack each;
// programs whose lookaheads nest deeper than this are not given to the Pike VM.
inline constexpr std::uint32_t kMaxPikeLookaheadDepth = 32;

class LookaheadTable;

class PikeVm {
  public:
    // Whether the Pike VM runs this program: no backreferences (two threads in one state would
    // no longer have the same future), check regions nested no deeper than its state keys tell
    // apart (kMaxContextDepth), lookaheads nested no deeper than kMaxPikeLookaheadDepth.
    static bool Supports(const Program& program);

    // lookaheads: outcomes of the lookaheads on this subject (null or unusable: bodies are run
    // as nested searches at each position they are tried from).
    PikeVm(const Program& program, std::u16string_view subject,
           LookaheadTable* lookaheads = nullptr);
    ~PikeVm();
    PikeVm(const PikeVm&) = delete;
    PikeVm& operator=(const PikeVm&) = delete;

    // The first match starting at or after `from`. `next_candidate(at)` gives the first position
    // >= at where a match may start (npos: none); it is consulted while no thread is alive.
    bool Search(std::size_t from, std::span<std::int32_t> slots,
                const std::function<std::size_t(std::size_t)>& next_candidate);

    std::uint64_t steps() const noexcept { return steps_; }

  private:
    struct Level;
    bool Run(std::uint32_t depth, std::uint32_t entry, std::size_t from, bool anchored,
             std::span<const std::int32_t> initial, std::span<std::int32_t> result,
             const std::function<std::size_t(std::size_t)>* next_candidate);
    Level& LevelAt(std::uint32_t depth);

    const Program& program_;
    std::u16string_view subject_;
    LookaheadTable* lookaheads_;
    std::vector<std::uint32_t> key_base_;  // per pc: first key of (pc, context depth)
    std::uint32_t key_count_ = 0;
    std::vector<std::unique_ptr<Level>> levels_;
    std::uint64_t steps_ = 0;
};

}  // namespace vantello::engine
