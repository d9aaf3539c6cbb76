// Patterns that are literals held to line starts or ends, in Multiline mode, and nothing else
// (^Sherlock Holmes|Sherlock Holmes$, ^ERROR, done$): a match is a branch's literal at a
// position where its anchors hold. The prefilter already finds every position where a branch's
// literal can start; testing each branch there in pattern order (its anchors first, which are
// cheap and mostly fail, then its units) finds the leftmost-first match without the DFA's fixed
// cost per candidate and per match.
// Tested by tests/engine/anchored_literals_test.cpp and the semantics table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/program/program.h"

namespace vantello::engine {

class AnchoredLiterals {
  public:
    struct Branch {
        std::u16string literal;  // never empty
        bool line_start = false;
        bool line_end = false;
    };

    // The branches of `program` if it has this shape: an alternation (or one branch) of plain
    // units between an optional Multiline ^ and an optional Multiline $, at least one branch
    // anchored; no groups, no case folding. Null otherwise.
    static std::unique_ptr<const AnchoredLiterals> Of(const Program& program);

    // Whether a branch matches at `at` (<= text.size()), the first in pattern order giving `end`.
    // `work` grows by the units compared, so that a caller can stop where the tests re-read the
    // text too often.
    bool MatchAt(std::u16string_view text, std::size_t at, std::size_t& end,
                 std::uint64_t& work) const;

    const std::vector<Branch>& branches() const noexcept { return branches_; }

  private:
    explicit AnchoredLiterals(std::vector<Branch> branches) : branches_(std::move(branches)) {}

    std::vector<Branch> branches_;
};

}  // namespace vantello::engine
