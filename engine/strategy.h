// The search plan: how every search of a program runs, decided once when the pattern compiles
// (PlanSearch, strategy.cpp explains each choice) and executed by Searcher (search.h). Only what
// depends on the subject or the limits is left to the search: whether the backtracker's visited
// set fits (else the Pike VM), the line-start attempts' window, the work bound.
#pragma once

#include <cstdint>

#include "engine/prefilter/prefilter.h"

namespace vantello::engine {

struct Program;

// Which matcher runs a search: normally the plan decides; tests force one to compare them.
// kOnePass runs the one-pass matcher from every candidate start when the program is one-pass
// (one_pass.h), and the backtracker otherwise.
enum class MatcherChoice { kAuto, kBacktracker, kPikeVm, kDfa, kOnePass };

// Patterns whose match a scan finds alone, with no matcher after it.
enum class DirectFinder : std::uint8_t {
    kNone,
    kLiteral,        // one plain literal: its substring search (LiteralFacts::prefix)
    kFoldedLiteral,  // a case-folded literal: the prefilter's packed-pair search
    kLiteralSet,     // an alternation of literals: the multi-literal search (literal_set.h)
    kClassRun,       // a greedy run of one unit class (class_run.h)
};

// What fills the captures on the span the DFA found.
enum class SpanFiller : std::uint8_t {
    kNone,                // no capturing group: the bounds are the match
    kOnePass,             // the one-pass table, one forward pass from the start (one_pass.h)
    kBoundedBacktracker,  // a visited bit per state (span_captures.h); the Pike VM on a span
                          // too long for SearchLimits::memo_bits
};

// The matcher that runs where no step above it decided.
enum class Fallback : std::uint8_t {
    kBacktracker,          // the backtracker (memoised; keyed memo for backreferences)
    kBacktrackerOrPikeVm,  // the same while its visited set fits SearchLimits::memo_bits, else
                           // the Pike VM
    kPikeVm,               // forced
    kOnePass,              // forced: the one-pass matcher from every candidate, where it applies
};

struct SearchPlan {
    // Candidate starts: the prefilter's kind (prefilter.h), narrowed by the window filter or
    // replaced by the inner literal's scan (window_filter.h, inner_literal.h).
    Prefilter::Kind prefilter = Prefilter::Kind::kNone;
    bool window_filter = false;
    bool inner_literal = false;
    bool required_literal = false;  // Program::required_literal's scan replaces the prefilter
    // Below this average distance between its candidates the required literal's scan hands
    // over to the prefilter (RequiredLiteral::Scan): a few times the prefilter's expected one.
    std::uint32_t required_literal_min_gap = 0;
    // The steps, tried in this order; each may hand the search to the next.
    DirectFinder direct = DirectFinder::kNone;
    bool anchored_literals = false;  // Program::anchored_literals at each candidate
    bool line_starts = false;        // the captures' matcher at candidate line starts
    bool bounds_dfa = false;         // Program::bounds_program's DFA and captures
    bool dfa = false;                // the lazy DFA finds the bounds
    // Every match ends at the text's end: the DFA's reverse pass from there finds the start
    // (LazyDfa::FindEndingAtTextEnd), before the forward search it falls back to.
    bool reverse_anchored = false;
    SpanFiller captures = SpanFiller::kNone;
    Fallback fallback = Fallback::kBacktracker;
    // Backreferences: the backtracker keys its memo by captures from the first step, instead of
    // after a few steps per unit (forced backtracker, so that tests cover the keyed memo).
    bool keyed_memo_from_start = false;
    // The backtracker's own scan for the program's first tests replaces the prefilter's
    // first-unit table, where the backtracker has one (Backtracker::ScansEntryUnits).
    bool entry_scan = false;

    // Whether a matcher linear in program size x subject length may run from the start (the
    // search is refused beforehand when that product is beyond the work bound).
    bool LinearMatcherFirst() const { return !dfa && !bounds_dfa && direct == DirectFinder::kNone; }
};

// The plan for `program`'s searches; with a forced `choice`, the plan that runs that matcher
// alone (no direct finder, no filter beyond the prefilter). Reads the program's analyses only.
SearchPlan PlanSearch(const Program& program, MatcherChoice choice = MatcherChoice::kAuto);

// The prefilter that `facts` allow, cheapest first (prefilter.h lists the kinds).
Prefilter::Kind ChoosePrefilter(const LiteralFacts& facts);

}  // namespace vantello::engine
