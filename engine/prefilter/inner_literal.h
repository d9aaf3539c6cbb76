// Candidate starts found from a literal that every match holds after one or two runs of unit
// classes: ([\w.+-]+)@([\w.-]+)\.([\w.-]+) (a run of [\w.+-], then @), [^@]*@x, \w+\s+Holmes\s+\w+
// (a run of \w, a run of \s, then Holmes). A match starts in the runs that end at an occurrence
// of the literal, so the search scans for the literal (vectorised) and steps back over the runs
// before it, instead of reading the text through the DFA from every position the first class
// takes. Where the literal is rare nearly all of the text is passed over at the scan's speed.
//
// Why the first occurrence at or after the search's position decides: a match starting at s
// holds its literal at some occurrence q' past s, and [s, q') is the runs. With one run, its
// class does not take the literal's first unit, so no run holds an occurrence and q' is the
// first occurrence after s. With two runs, the second class does not take that unit and the two
// classes share no unit; if the first occurrence q has a second-class unit before it, a match
// whose runs held q would hold a second-class unit (at q - 1) inside its first run, so it
// cannot start before the runs that end at q. When no runs end at q, a later occurrence's runs
// may still hold q, but only in their first run (the second class does not take the literal's
// first unit), so every unit from the match's start to q is in the first class: the start of
// that stretch is a candidate (a false one at worst), never past a match.
//
// The analysis works on the program: from the start, and after each run's instruction, control
// reaches no consuming instruction but the run's own, the next run's and the literal's first
// Char, through Splits, Jumps and group marks alone (no assertion, no Match). The literal is
// that Char and the Chars that follow it in line.
// Tested by tests/engine/inner_literal_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/program/program.h"
#include "engine/syntax/char_class.h"

namespace vantello::engine {

class InnerLiteral {
  public:
    // Null unless every match of the program is one run of a class (min_run() or more units),
    // or a run of one class and a run of another (one or more units each), then the literal.
    static std::shared_ptr<const InnerLiteral> For(const Program& program);

    const std::u16string& literal() const { return literal_; }
    const std::vector<CharClass>& runs() const { return runs_; }
    std::uint32_t min_run() const { return min_run_; }

    // One search's candidates, asked for at increasing positions. It keeps the last occurrence
    // of the literal found and the runs before it, so the text is scanned about once in all
    // however many candidates are asked for.
    class Scan {
      public:
        // `filter` must outlive the scan.
        Scan(const InnerLiteral& filter, std::u16string_view subject);
        // The first position at or after `from` where a match may start, or npos.
        std::size_t NextCandidate(std::size_t from) const;

      private:
        // Finds the first occurrence at or after `from` and the runs before it.
        void ScanFrom(std::size_t from) const;
        // The first i in [from, end] such that every unit in [i, end) is in `run`.
        std::size_t RunStart(std::size_t from, std::size_t end, const CharClass& run) const;

        const InnerLiteral& filter_;
        std::u16string_view subject_;
        // The literal occurs at occurrence_ and nowhere in [scanned_from_, occurrence_) (npos:
        // nowhere at or after scanned_from_). Going back from it, within scanned_from_: the last
        // run starts at last_run_; with two runs, the first run (before the last) at first_run_,
        // and the first class's units that reach the occurrence at first_class_run_.
        // scanned_from_ > occurrence_: nothing scanned yet.
        mutable std::size_t scanned_from_ = 1;
        mutable std::size_t occurrence_ = 0;
        mutable std::size_t last_run_ = 0;
        mutable std::size_t first_run_ = 0;
        mutable std::size_t first_class_run_ = 0;
    };

  private:
    std::vector<CharClass> runs_;  // one or two, in match order
    std::uint32_t min_run_ = 1;    // of a single run; two runs take one unit or more each
    std::u16string literal_;
};

}  // namespace vantello::engine
