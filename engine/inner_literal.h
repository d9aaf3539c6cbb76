// Candidate starts found from a unit that every match holds right after a run of one unit class
// the unit is not in: ([\w.+-]+)@([\w.-]+)\.([\w.-]+), [^@]*@x. A match then starts inside the
// run of class units that ends at an occurrence of that unit, so the search scans for the unit
// (vectorised) and steps back over the run before it, instead of reading the text through the
// DFA from every position the class takes. Where the unit is rare (an @ in prose) nearly all of
// the text is passed over at the scan's speed.
// The analysis works on the program: from the start, and after the run's instruction, control
// reaches no consuming instruction but that one and the unit's Char, through Splits, Jumps and
// group marks alone (no assertion, no Match).
// Tested by tests/engine/inner_literal_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/program.h"

namespace vantello::engine {

class InnerLiteral {
  public:
    // Null unless every match of the program is at least `min_run` units the run's instruction
    // accepts, then the literal unit, which that instruction does not accept.
    static std::shared_ptr<const InnerLiteral> For(const Program& program);

    char16_t unit() const { return unit_; }
    std::uint32_t run_pc() const { return run_pc_; }
    std::uint32_t min_run() const { return min_run_; }

    // One search's candidates, asked for at increasing positions. It keeps the last occurrence
    // of the unit found and the start of the run before it, so the text is scanned once in all
    // however many candidates are asked for.
    class Scan {
      public:
        // `program` and `filter` must outlive the scan.
        Scan(const Program& program, const InnerLiteral& filter, std::u16string_view subject);
        // The first position at or after `from` where a match may start, or npos.
        std::size_t NextCandidate(std::size_t from) const;

      private:
        const Program& program_;
        const InnerLiteral& filter_;
        std::u16string_view subject_;
        // The unit occurs at occurrence_ and nowhere in [scanned_from_, occurrence_); the units
        // in [run_start_, occurrence_) are all in the run's class, and run_start_ is
        // scanned_from_ or follows a unit outside it. npos: no occurrence at or after
        // scanned_from_. Not yet scanned: scanned_from_ > occurrence_.
        mutable std::size_t scanned_from_ = 1;
        mutable std::size_t occurrence_ = 0;
        mutable std::size_t run_start_ = 0;
    };

  private:
    std::uint32_t run_pc_ = 0;
    std::uint32_t min_run_ = 0;
    char16_t unit_ = 0;
};

}  // namespace vantello::engine
