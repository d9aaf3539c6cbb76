// Candidate starts found from a literal that every match holds somewhere after its start, when
// what comes before it is weak: a class before a word ([a-z]shing), a short repeat
// (\s[a-zA-Z]{0,12}ing\s, .{2,4}(Tom|Finn)), a line-anchored prefix (^[ \t]*#.*?coding). The
// search scans for the literal (one literal: the vector substring search; a few: the
// multi-literal search of literal_set.h) and steps back from each occurrence to the starts that
// can reach it, instead of testing every position where the first units occur.
//
// What the analysis proves (RequiredLiteral::For, on the program): a set S of straight runs of
// Char instructions such that no path from the entry reaches Match without entering one of them
// (ReachesMatchAvoiding); a path that enters a run takes all of its units in line, so every match
// holds one of the runs' literals. Before the first run it enters, a path consumes between
// min_offset() and max_offset() units, each accepted by some consuming instruction reached from
// the entry without entering S: their union is before().
//
// Why the candidates hold every match start. A match starting at s holds a literal at
// q' = s + d, min <= d <= max, with [s, q') in before(). For an occurrence q of a literal, its
// window is [lo(q), q - min] with lo(q) = max(q - max, the start of the run of before() units
// that ends at q). The match's start lies in the window of q'. Both ends of a window grow with q
// (the run start does: a run ending at a later occurrence either holds the earlier one, then both
// start together, or starts after it), so the first occurrence at or after `from` + min whose
// window reaches `from` holds the smallest candidate at or after `from`: max(from, lo(q)), moved
// on to the prefilter's next candidate (and a line start for line-anchored programs) within the
// window. When that candidate lies past the window, the literal scan goes on from it: the two
// scans leapfrog, each skipping what the other rules out ([A-Z].*x on text without capitals
// ends at the first scan for a capital).
//
// The run start is found by stepping back from q, stopping at the previous occurrence, whose run
// start is then q's as well: each unit is stepped over once per search, however wide the windows
// (the quadratic rescans a reverse scan from every occurrence would make, [A-Z].*x on a text of
// many x and no capital, cannot happen).
// Tested by tests/engine/required_literal_test.cpp and the semantics table.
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

class LiteralSet;
class Prefilter;

// Expected occurrences of any of `literals` per 10,000 units of prose (UnitFrequency's scale),
// from each literal's two rarest units.
double EstimatedOccurrences(const std::vector<std::u16string>& literals);

class RequiredLiteral {
  public:
    static constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;
    // Up to this many literals in a set (the multi-literal search's nibble tables).
    static constexpr std::size_t kMaxLiterals = 16;

    // Null when the program has no such literal (or backreferences, lookaheads, counters, an
    // anchor at the text's start), or when the literal is what every match starts with (the
    // prefilter's own facts cover that).
    static std::shared_ptr<const RequiredLiteral> For(const Program& program);

    const std::vector<std::u16string>& literals() const { return literals_; }
    std::uint32_t min_offset() const { return min_offset_; }
    std::uint32_t max_offset() const { return max_offset_; }
    const CharClass& before() const { return before_; }
    // Expected occurrences per 10,000 units of prose, times the window each one opens: what
    // the candidates cost, to weigh against the prefilter's (UnitFrequency's scale).
    std::uint32_t cost() const { return cost_; }

    // One search's candidates, asked for at increasing positions (a smaller one starts over).
    class Scan {
      public:
        // `filter`, `facts` and `starts` must outlive the scan; `starts` is the program's
        // prefilter on the same subject: a candidate is one of its candidates too. When the
        // candidates come closer than `min_gap` units apart on average (over kGapSample of them),
        // the literal is no rarer in this text than what the prefilter finds, and the scan
        // hands every later question to the prefilter (0: never).
        Scan(const RequiredLiteral& filter, const LiteralFacts& facts, const Prefilter& starts,
             std::u16string_view subject, std::size_t min_gap = 0);
        // The first position at or after `from` where a match may start, or npos.
        std::size_t NextCandidate(std::size_t from) const;

        static constexpr std::size_t kGapSample = 64;

      private:
        std::size_t Candidate(std::size_t from) const;
        std::size_t FindLiteral(std::size_t from) const;
        // lo(q) of the header, for the occurrence occurrence_ (into window_start_).
        void FindWindowStart() const;

        const RequiredLiteral& filter_;
        const LiteralFacts& facts_;
        const Prefilter& starts_;
        std::u16string_view subject_;
        // The first occurrence at or after scanned_from_ (npos: none); the one before it and its
        // run start (npos: none known).
        mutable std::size_t scanned_from_ = std::u16string_view::npos;
        mutable std::size_t occurrence_ = 0;
        mutable std::size_t previous_ = std::u16string_view::npos;
        mutable std::size_t previous_run_ = 0;
        mutable std::size_t run_start_ = 0;     // the run start of occurrence_
        mutable std::size_t window_start_ = 0;  // lo(occurrence_)
        std::size_t min_gap_ = 0;
        mutable bool given_up_ = false;
        mutable std::size_t sample_count_ = 0;  // candidates given since sample_start_
        mutable std::size_t sample_start_ = 0;
    };

  private:
    std::vector<std::u16string> literals_;
    std::shared_ptr<const LiteralSet> set_;  // two or more literals
    std::uint32_t min_offset_ = 0;
    std::uint32_t max_offset_ = 0;
    CharClass before_;
    std::uint32_t cost_ = 0;
};

}  // namespace vantello::engine
