// Lookahead outcomes for a whole subject: for every lookahead of a program and every position,
// whether its body matches there. The backtracker and the Pike VM read it instead of running a
// body afresh at each position, which is what keeps patterns with lookaheads linear.
// Tested by tests/engine/linearity_test.cpp (step bounds) and semantics_test.cpp (results).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/check.h"
#include "engine/program/program.h"

namespace vantello::engine {

// Tables above this many bits (lookaheads x (subject length + 1)) are not built; the matchers
// then run the bodies as before.
inline constexpr std::uint64_t kMaxLookaheadTableBits = std::uint64_t(1) << 30;

class LookaheadTable {
  public:
    // Cheap: the pass over the subject runs on the first query.
    LookaheadTable(const Program& program, std::u16string_view subject);

    // Whether the table can be used at all (program without backreferences, within the cap).
    bool usable() const noexcept { return usable_; }

    // Whether the body of the lookahead starting at `look_pc` (a LookStart) matches at `pos`.
    bool BodyMatches(std::uint32_t look_pc, std::size_t pos) {
        VANTELLO_ENGINE_CHECK(usable_ && index_of_[look_pc] != Program::kNone &&
                              pos <= subject_.size());
        if (!built_) Build();
        const std::uint64_t bit =
            std::uint64_t(index_of_[look_pc]) * (std::uint64_t(subject_.size()) + 1) + pos;
        return (bits_[bit >> 6] >> (bit & 63)) & 1;
    }

    // A positive lookahead with capturing groups in its body: its captures, not just its outcome,
    // are needed, so the matcher still runs its body where BodyMatches says it succeeds.
    bool NeedsCaptures(std::uint32_t look_pc) const noexcept {
        return needs_captures_[look_pc] != 0;
    }

    std::uint64_t steps() const noexcept { return steps_; }

  private:
    // The table is filled in passes (lookahead_table.cpp): choose each body's form, fill the
    // rows that depend on the text alone, reverse the other bodies' edges, fill the rest.
    struct Form;
    void Build();
    void ChooseForms(Form& form) const;
    void FillTextOnlyRows(const Form& form);
    void ReverseGraphEdges(Form& form) const;
    void FillRemainingRows(const Form& form);
    void SetBit(std::size_t look, std::size_t pos);

    struct Look {
        std::uint32_t start;                   // LookStart
        std::uint32_t end;                     // its LookEnd
        std::vector<std::uint32_t> consuming;  // Char/CharFold/Class of this body's own level
    };

    const Program& program_;
    std::u16string_view subject_;
    bool usable_ = false;
    bool built_ = false;
    std::vector<Look> looks_;              // innermost first
    std::vector<std::uint32_t> index_of_;  // per pc: index into looks_ for a LookStart
    std::vector<unsigned char> needs_captures_;
    std::vector<std::uint64_t> bits_;  // (index, pos) -> bit, index-major
    std::uint64_t steps_ = 0;
};

}  // namespace vantello::engine
