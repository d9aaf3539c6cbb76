// The prefilter: skips ahead to the positions where a match may start, the first step of every
// search (search.cpp). Its contract, which the strategy relies on:
//   - no false negatives: every position where a match starts is a candidate;
//   - false positives allowed: a candidate need not start a match, the matcher decides.
// Its kind is chosen once from the program's literal facts (literal_facts.h), cheapest first, by
// the search plan (ChoosePrefilter, strategy.cpp); what each costs per unit of text skipped:
//   kPrefix      a required literal prefix (two units or more, or one when no folded prefix
//                below is known): a vectorised substring search (FindUnits), which tests the
//                needle's two rarest units together, a fraction of a cycle per unit;
//   kFoldedPrefix a prefix of two or more positions that each take one to four units (a
//                case-insensitive literal, a small class; not for patterns anchored at ^): the
//                packed-pair search of ChoiceFinder (unit_scan.h), which tests the two rarest
//                positions of 16 to 32 starts at once and compares the whole prefix where both
//                pass, a fraction of a cycle per unit; its candidates are exact for the prefix;
//   kLiteralSet  2 to 64 literals that every match starts with, and more than four first units
//                or common ones (alternations of words, dictionaries; Irene|Sherlock, whose I
//                and S a one-unit scan finds too often): the multi-literal search of
//                literal_set.h, which tests the first three units of 32 positions at a time (up
//                to 16 literals) or one hashed bit of each position's first four units (more),
//                about a cycle per unit;
//   kLineStarts  a pattern anchored at a Multiline ^: position 0 and the units after \n or \r,
//                found by a vectorised scan for those two units;
//   kUnits       one to four possible first units, rare in prose when they begin a literal set
//                (Holmes|Watson): when every match starts with one of up to four literals of
//                three units or more, the lead scan of lead_scan.h (their first three units,
//                tested in the vector); otherwise a vectorised scan for the first units, each
//                hit then weighed by the first two (three) units of every match (PairsAllow),
//                which weeds out most false starts of case-insensitive words;
//   kPairs       more first units, but known first two (three) units: one bit test of the pair
//                at each position, a few cycles per unit; with AVX2, only at the positions a
//                vector screen of the first two units lets through (pair_screen.h);
//   kTable       otherwise the first-unit set, one set test per unit;
//   kNone        nothing known: every position is a candidate.
// An empty literal fact builds no prefilter of that kind. Tested by tests/engine/semantics_test.cpp
// (rows for each kind), unit_scan_test.cpp, literal_set_test.cpp and lead_scan_test.cpp (the
// scans).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/prefilter/literal_facts.h"
#include "engine/program/program.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {

class Prefilter {
  public:
    enum class Kind {
        kNone,
        kPrefix,
        kFoldedPrefix,
        kLiteralSet,
        kUnits,
        kPairs,
        kTable,
        kLineStarts
    };

    // `facts` must outlive the prefilter; `kind` is the plan's (ChoosePrefilter, strategy.h).
    Prefilter(const LiteralFacts& facts, Kind kind, std::u16string_view subject);

    Kind kind() const noexcept { return kind_; }

    // The first candidate at or after `from`, or npos when there is none.
    std::size_t NextCandidate(std::size_t from) const;

  private:
    // Whether a match can start at `i` as far as its first three units tell (LiteralFacts::pairs).
    bool PairsAllow(std::size_t i) const;
    // The kPairs test at i (i + 1 < n): the first two units, and the next two where known
    // (every match then has a third unit). Inline: it runs at every position the screen passes.
    bool PairAt(std::size_t i) const {
        const char16_t* const text = subject_.data();
        if (!HasPair(facts_.pairs.data(), text[i], text[i + 1])) return false;
        if (facts_.next_pairs.empty()) return true;
        return i + 2 < subject_.size() &&
               HasPair(facts_.next_pairs.data(), text[i + 1], text[i + 2]);
    }

    const LiteralFacts& facts_;
    std::u16string_view subject_;
    Kind kind_ = Kind::kNone;
    std::optional<ChoiceFinder> folded_;  // kFoldedPrefix
    char16_t units_[4] = {};
    std::size_t unit_count_ = 0;
};

}  // namespace vantello::engine
