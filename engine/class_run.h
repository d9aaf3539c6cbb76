// Patterns that are one unit class repeated greedily at least `min` times and nothing else
// (\w+, \d{2,}, [a-z]+, x+): the leftmost-first match is the first run of `min` or more units
// of the class at or after the search's start, taken whole (a shorter run holds no start of a
// match, and greedy iteration with nothing after it takes every unit of the run). So the match
// is found by a scan, without a matcher or the DFA's fixed cost per match; global searches of
// many short matches (every word of a text) gain the most.
// Tested by tests/engine/semantics_test.cpp (rows for each shape, through every matcher).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/char_class.h"
#include "engine/program.h"

namespace vantello::engine {

class ClassRun {
  public:
    // The run of `program` if it has this shape: min copies of one kClass or kChar instruction,
    // the last one looped by a greedy Split, then Match; no groups.
    static std::optional<ClassRun> Of(const Program& program);

    // The first run of at least min units at or after `from`, starting at a candidate of
    // `next_candidate` (the prefilter, which passes every unit of the class): [start, end).
    template <typename NextCandidate>
    bool Find(std::u16string_view subject, std::size_t from, NextCandidate next_candidate,
              std::size_t& start, std::size_t& end) const {
        const std::size_t n = subject.size();
        while (from < n) {
            start = next_candidate(from);
            if (start >= n) return false;
            end = start;
            while (end < n && units_.Contains(subject[end])) ++end;
            if (end - start >= min_) return true;
            from = end + (end == start);  // a candidate outside the class: go past it
        }
        return false;
    }

    std::size_t min() const noexcept { return min_; }

  private:
    ClassRun(CharClass units, std::size_t min) : units_(std::move(units)), min_(min) {}

    CharClass units_;
    std::size_t min_;
};

}  // namespace vantello::engine
