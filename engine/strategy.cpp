// How a search runs, planned once per program (PlanSearch, made when the pattern compiles and
// kept in Program::plan); each matcher says itself whether it can run (LazyDfa::Supports,
// Backtracker::CanMemoise, PikeVm::Supports), this file says which should, and Searcher
// (search.cpp) executes the plan:
//   1. Facts first (literal_facts.cpp): a match shorter than the minimum length cannot fit; a
//      pattern anchored at ^ (without Multiline) is tried at position 0 only, with no prefilter
//      (which would scan the whole text for later candidates).
//   2. Skip ahead to candidate starts with the prefilter (prefilter.h: no false negatives,
//      every match starts at a candidate). In automatic searches two filters narrow it: the
//      window filter drops candidates whose window lacks a required later literal
//      (window_filter.h), and where the prefilter would test every unit, matches that begin
//      with runs of unit classes and a literal take their candidates from the literal instead
//      (inner_literal.h). Otherwise, when a literal that every match holds after its start
//      is rarer than the prefilter's candidates (counting the window of starts each
//      occurrence opens), the candidates come from that literal, stepping back from each
//      occurrence (required_literal.h); the prefilter still screens them.
//   3. Matcher:
//      - a pattern that is one plain literal (no groups, no case folding): the prefilter's
//        substring search alone gives the match, no matcher runs; the same for an alternation
//        of literals (case folding allowed, no groups) with its multi-literal search
//        (literal_set.h), and for a case-insensitive literal with its packed-pair search;
//        a pattern that is one unit class repeated greedily (\w+, \d{2,}) is found by a scan
//        for the first long enough run of the class (class_run.h); literals held to Multiline
//        line starts or ends (^abc|abc$) by testing each candidate's
//        anchors and units (anchored_literals.h), until those tests compare too many units;
//      - programs whose every match ends at the text's end ($ without Multiline on every path
//        to Match), when the DFA takes them: its reverse pass from the text's end finds the
//        leftmost start (every match ends there), captures are filled on that span; no forward
//        pass reads the text. When the DFA gives up, the matchers below go on.
//      - programs the lazy DFA accepts (no lookaheads, backreferences or empty-iteration checks;
//        \b, \B, ^ and $ are fine, lazy_dfa.h): the DFA
//        finds the match bounds (forward pass for the end, reverse pass for the start); with
//        capturing groups a bounded backtracker with a visited bit per state (span_captures.h)
//        then runs on that span only (or the Pike VM when even the span is too long for its
//        visited set). When the DFA's state cache passes its cap (SearchLimits), the DFA is
//        dropped and this search and the next ones go on with the matchers below.
//        A pattern with groups anchored at Multiline ^ skips the DFA: every match starts at a
//        candidate line start, so the same captures' matcher, with the end left open, tried at
//        the candidates in order finds the match and its captures in one pass. Each attempt
//        reads a window of bounded length; an attempt that needed more, or attempts that
//        together read far more than the text they went past (or failing ones read much of
//        it), hand the search to the DFA.
//      - programs whose lookaheads are all positive and stand at the pattern's end (followed by
//        Match alone), as \b\w+(?=\s+Name): the DFA runs the program's bounds program, the
//        same with the bodies in line (trailing_lookahead.h), with its own prefilter; it matches
//        from the same starts, and the captures on its span (the extra group's start is the
//        match's end) are the pattern's. When its cache passes the cap, the matchers below go on.
//      Both matchers below read lookahead outcomes from a LookaheadTable built for the subject
//      by one right-to-left pass (lookahead_table.cpp), instead of running a body at each
//      position it is tried from: that keeps lookaheads linear too.
//      - backreferences: the backtracker, under the work bound (SearchLimits::max_work,
//        counted as it is spent: a backreference counts the units it compares; reaching it is
//        Error(kErrTooComplex)); without memoisation at first, then, once the search has run
//        a few steps per unit, with failed states keyed by the captures that later
//        backreferences read (backref_memo.h), which keeps such searches polynomial. Forced
//        (MatcherChoice::kBacktracker), the keyed memo runs from the first step;
//      - otherwise, when the visited set fits SearchLimits::memo_bits: the memoised
//        backtracker, linear in subject length x program size (backtrack.cpp explains why);
//      - otherwise (long subjects): the Pike VM, also linear, with memory bounded by the program
//        size instead of the subject length.
//   4. The work bound. The matchers of a pattern without backreferences are linear: they spend
//      at most about program size x subject length. When that product is beyond the bound, the
//      search is refused with Error(kErrTooComplex) before the linear matcher starts (at once,
//      or when the DFA gives up; the DFA's own work is bounded by its cache), so the answer is
//      immediate instead of minutes away (((a{1,30}){1,30}){1,30}b expands to 27,000 copies of
//      its body). Below the bound the search runs to its end. A counted repeat bounded beyond the
//      subject's length never gets here: Pattern::ProgramFor compiles it as an open loop.
#include "engine/strategy.h"

#include <algorithm>
#include <vector>

#include "engine/check.h"
#include "engine/matchers/pike_vm.h"
#include "engine/prefilter/literal_facts.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/required_literal.h"
#include "engine/program/program.h"
#include "engine/program/program_analysis.h"

namespace vantello::engine {
namespace {

// Up to this many occurrences per 10,000 units of prose (UnitFrequency), summed over the first
// units, a one-unit scan stops rarely enough to beat the literal set's tables.
constexpr std::uint32_t kRareFirstUnits = 40;

// A pattern that is its literal prefix and nothing more: plain units, no groups.
bool IsPlainLiteral(const Program& program) {
    const LiteralFacts& facts = program.facts;
    if (facts.prefix.empty() || program.group_count != 0 ||
        program.code.size() != facts.prefix.size() + 1)
        return false;
    for (std::size_t pc = 0; pc < facts.prefix.size(); ++pc)
        if (program.code[pc].op != Opcode::kChar || program.code[pc].a != facts.prefix[pc])
            return false;
    return true;
}

// The scan that finds a whole match, where the pattern is what that scan looks for.
DirectFinder ChooseDirectFinder(const Program& program, Prefilter::Kind prefilter) {
    const LiteralFacts& facts = program.facts;
    if (IsPlainLiteral(program)) return DirectFinder::kLiteral;
    // The folded prefix holds exactly the units each instruction accepts, so its search finds
    // the match itself when the pattern is those instructions alone.
    if (prefilter == Prefilter::Kind::kFoldedPrefix && program.group_count == 0 &&
        program.code.size() == facts.folded_prefix.size() + 1)
        return DirectFinder::kFoldedLiteral;
    if (program.class_run) return DirectFinder::kClassRun;
    if (facts.literal_set_is_pattern && prefilter == Prefilter::Kind::kLiteralSet)
        return DirectFinder::kLiteralSet;
    return DirectFinder::kNone;
}

// Candidates per 10,000 units of prose that the prefilter of `kind` gives (on the scale of
// RequiredLiteral::cost): the scans that find a literal are never replaced. The plan takes the
// required literal when it costs less than a quarter of this: its scan and steps back cost more
// per candidate, and the frequencies are those of prose, not of the text searched.
double PrefilterCost(const LiteralFacts& facts, Prefilter::Kind kind) {
    switch (kind) {
        case Prefilter::Kind::kNone:
            return 10'000;
        case Prefilter::Kind::kPrefix:
        case Prefilter::Kind::kFoldedPrefix:
            return 0;
        case Prefilter::Kind::kLiteralSet: {
            std::vector<std::u16string> literals;
            for (std::size_t i = 0; i < facts.literal_set->size(); ++i)
                literals.push_back(facts.literal_set->literal(i));
            return EstimatedOccurrences(literals);
        }
        case Prefilter::Kind::kUnits:
            return facts.lead_scan ? 0 : facts.first_unit_frequency;
        case Prefilter::Kind::kLineStarts:
            // About one line break in 60 units; each line start then runs a matcher.
            return facts.has_first_units ? std::min<double>(facts.first_unit_frequency, 170) : 170;
        case Prefilter::Kind::kPairs:
        case Prefilter::Kind::kTable:
            return facts.first_unit_frequency;
    }
    return 0;
}

// Whether every match ends at the text's end: no path from the entry reaches Match without
// passing a $ without Multiline, after which nothing can consume. Programs the lazy DFA takes
// only (no lookahead whose body could hold that $, no backreference).
bool EveryMatchEndsAtTextEnd(const Program& program) {
    if (!program.dfa_supported) return false;
    std::vector<bool> text_ends(program.code.size(), false);
    for (std::size_t pc = 0; pc < program.code.size(); ++pc)
        text_ends[pc] = program.code[pc].op == Opcode::kLineEnd;
    return !ReachesMatchAvoiding(program, text_ends);
}

// What a plan may hold for its program: each step only where its analysis exists and its
// matcher takes the program.
bool Consistent(const SearchPlan& plan, const Program& program) {
    if (plan.window_filter && (!program.window_filter || plan.prefilter == Prefilter::Kind::kNone))
        return false;
    if (plan.inner_literal && !program.inner_literal) return false;
    if (plan.required_literal && (!program.required_literal || plan.inner_literal)) return false;
    if (plan.anchored_literals && !program.anchored_literals) return false;
    if (plan.dfa && !program.dfa_supported) return false;
    if (plan.reverse_anchored && (!plan.dfa || !EveryMatchEndsAtTextEnd(program))) return false;
    if (plan.bounds_dfa && !program.bounds_program) return false;
    if (plan.line_starts && (!plan.dfa || !program.line_plan)) return false;
    if ((plan.captures == SpanFiller::kNone) != (program.group_count == 0) && plan.dfa)
        return false;
    if (plan.captures == SpanFiller::kOnePass && !program.one_pass) return false;
    if ((program.has_backrefs || program.has_counters()) &&
        (plan.dfa || plan.bounds_dfa || plan.fallback != Fallback::kBacktracker))
        return false;
    return plan.direct == DirectFinder::kNone || program.group_count == 0;
}

}  // namespace

Prefilter::Kind ChoosePrefilter(const LiteralFacts& facts) {
    using Kind = Prefilter::Kind;
    const std::size_t count = facts.first_unit_count;
    const std::uint32_t frequency = facts.first_unit_frequency;
    const bool has_set = facts.literal_set != nullptr;
    const bool folded = facts.folded_prefix.size() >= 2 && !facts.line_anchored;
    if (!facts.prefix.empty() && (facts.prefix.size() >= 2 || !folded)) return Kind::kPrefix;
    // Two positions filter far better than one-unit scans (kPrefix of one unit, kUnits) or the
    // literal set's first three units in all their cases.
    if (folded) return Kind::kFoldedPrefix;
    // Up to four rare first units (the q and z of qua|zeta) the one-unit scan of kUnits is
    // faster; common ones (the e and t of east|tea) stop it too often. A pattern anchored at line
    // starts keeps the line-start scan then.
    if (has_set && (count > 4 || !facts.has_first_units ||
                    (frequency > kRareFirstUnits && !facts.line_anchored)))
        return Kind::kLiteralSet;
    if (facts.line_anchored && !facts.anchored_start) return Kind::kLineStarts;
    if (!facts.has_first_units) return Kind::kNone;
    if (count > 4 && !facts.pairs.empty()) return Kind::kPairs;
    return count <= 4 ? Kind::kUnits : Kind::kTable;
}

SearchPlan PlanSearch(const Program& program, MatcherChoice choice) {
    const bool automatic = choice == MatcherChoice::kAuto;
    SearchPlan plan;
    // A pattern anchored at the text's start (^ without Multiline) has one candidate, position
    // 0, which the search tries as it is: a prefilter or an inner literal would scan the whole
    // text for later candidates that never start a match, so the search would cost time in
    // proportion to the text instead of one attempt.
    const bool one_candidate = program.facts.anchored_start;
    plan.prefilter = one_candidate ? Prefilter::Kind::kNone : ChoosePrefilter(program.facts);
    const Prefilter::Kind kind = plan.prefilter;
    // The filters and direct finders serve automatic searches only: forced matchers run without
    // them, so the tests that compare those with the automatic search check these too.
    if (automatic) {
        plan.window_filter = kind != Prefilter::Kind::kNone && program.window_filter != nullptr;
        // In place of a prefilter that would test every unit.
        plan.inner_literal = program.inner_literal != nullptr && !one_candidate &&
                             (kind == Prefilter::Kind::kNone || kind == Prefilter::Kind::kPairs ||
                              kind == Prefilter::Kind::kTable);
        plan.direct = ChooseDirectFinder(program, kind);
        plan.required_literal =
            !plan.inner_literal && plan.direct == DirectFinder::kNone &&
            program.required_literal != nullptr &&
            4 * double(program.required_literal->cost()) < PrefilterCost(program.facts, kind);
        if (plan.required_literal)
            plan.required_literal_min_gap =
                std::uint32_t(4 * 10'000 / std::max(PrefilterCost(program.facts, kind), 1.0));
        if (plan.required_literal) plan.window_filter = false;
        plan.anchored_literals =
            kind != Prefilter::Kind::kNone && program.anchored_literals != nullptr;
    }
    plan.entry_scan = !program.facts.anchored_start && !plan.inner_literal &&
                      !plan.required_literal && !plan.window_filter &&
                      kind == Prefilter::Kind::kTable;
    if (program.has_backrefs || program.has_counters()) {  // the backtracker alone
        plan.fallback = Fallback::kBacktracker;
        plan.keyed_memo_from_start = choice == MatcherChoice::kBacktracker;
    } else {
        plan.dfa = program.dfa_supported && (automatic || choice == MatcherChoice::kDfa);
        plan.bounds_dfa = automatic && program.bounds_program != nullptr;
        plan.line_starts = plan.dfa && automatic && program.line_plan != nullptr;
        // Every match ends at the text's end: one reverse pass from there reads only as far back
        // as a match can start, where the forward search would read the text up to its end (a
        // pattern also anchored at the start keeps its single forward attempt).
        plan.reverse_anchored = plan.dfa && automatic && !program.facts.anchored_start &&
                                EveryMatchEndsAtTextEnd(program);
        // The captures of the DFA's matches: the one-pass table where the program has one (a
        // forced DFA keeps the bounded backtracker, which the tests then cover).
        if (program.group_count > 0)
            plan.captures = plan.dfa && automatic && program.one_pass
                                ? SpanFiller::kOnePass
                                : SpanFiller::kBoundedBacktracker;
        switch (choice) {
            case MatcherChoice::kPikeVm:
                plan.fallback = Fallback::kPikeVm;
                break;
            case MatcherChoice::kOnePass:
                plan.fallback = Fallback::kOnePass;
                break;
            case MatcherChoice::kAuto:
                // A visited set too large for the bound goes to the Pike VM when it takes the
                // program; otherwise (deeply nested lookaheads or check regions) the backtracker
                // keeps it, and its visited set grows past the bound.
                plan.fallback = PikeVm::Supports(program) ? Fallback::kBacktrackerOrPikeVm
                                                          : Fallback::kBacktracker;
                break;
            case MatcherChoice::kBacktracker:
            case MatcherChoice::kDfa:
                plan.fallback = Fallback::kBacktracker;
                break;
        }
    }
    VANTELLO_ENGINE_CHECK(Consistent(plan, program));
    return plan;
}

}  // namespace vantello::engine
