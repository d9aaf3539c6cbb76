// How a search runs, decided in one place:
//   1. Facts first (literal_facts.cpp): a match shorter than the minimum length cannot fit; a
//      pattern anchored at ^ (without Multiline) is tried at position 0 only.
//   2. Skip ahead to candidate starts: a required literal prefix is found with a substring
//      search, a single possible first unit with a unit scan, a small first-unit set with a
//      table test per unit. No false negatives: every match starts at a candidate.
//   3. Matcher:
//      - backreferences: the backtracker without memoisation (captures decide success), under
//        a step budget; exhausting it is Error(kErrTooComplex);
//      - otherwise, when the visited set fits kMaxMemoBits: the memoised backtracker, linear in
//        subject length x program size (backtrack.cpp explains why);
//      - otherwise (long subjects): the Pike VM, also linear, with memory bounded by the program
//        size instead of the subject length.
// A later lazy DFA or vectorised prefilter belongs here too.
#include "engine/search.h"

#include <algorithm>

#include "engine/backtrack.h"
#include "engine/pike_vm.h"

namespace vantello::engine {
namespace {

// Budget for patterns with backreferences: proportional to the work a linear match would need,
// with a floor for short subjects and a ceiling (about a second of work) for long ones.
std::uint64_t BackrefStepBudget(const Program& program, std::size_t length) {
    const std::uint64_t linear = 16 * (std::uint64_t(length) + 1) * program.code.size();
    return std::clamp<std::uint64_t>(linear, 1'000'000, 200'000'000);
}

}  // namespace

Searcher::Searcher(const Program& program, std::u16string_view subject, MatcherChoice choice)
    : program_(program), subject_(subject) {
    if (program.has_backrefs) {
        step_budget_ = BackrefStepBudget(program, subject.size());
    } else {
        // Deeply nested lookaheads would nest the Pike VM's machine stack; they keep the
        // backtracker, whose visited set then grows past the usual bound.
        use_pike_vm_ = Backtracker::MemoBits(program, subject.size()) > kMaxMemoBits &&
                       program.lookahead_depth <= kMaxPikeLookaheadDepth &&
                       program.max_region_depth <= kMaxContextDepth;
        if (choice != MatcherChoice::kAuto) use_pike_vm_ = choice == MatcherChoice::kPikeVm;
    }
}

Searcher::~Searcher() = default;

std::uint64_t Searcher::steps() const noexcept {
    return (backtracker_ ? backtracker_->steps() : 0) + (pike_vm_ ? pike_vm_->steps() : 0);
}

std::size_t Searcher::NextCandidate(std::size_t from) const {
    const LiteralFacts& facts = program_.facts;
    if (!facts.prefix.empty()) return subject_.find(facts.prefix, from);
    if (!facts.has_first_units) return from;
    const auto& ranges = facts.first_units.ranges();
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second) return subject_.find(ranges[0].first, from);
    for (std::size_t i = from; i < subject_.size(); ++i)
        if (facts.first_units.Contains(subject_[i])) return i;
    return std::u16string_view::npos;
}

bool Searcher::Search(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    if (n - from < facts.min_length) return false;
    if (facts.anchored_start && from > 0) return false;
    if (use_pike_vm_) {
        if (!pike_vm_) pike_vm_ = std::make_unique<PikeVm>(program_, subject_);
        return pike_vm_->Search(from, slots, [this](std::size_t at) { return NextCandidate(at); });
    }
    return SearchBacktracking(from, slots);
}

bool Searcher::SearchBacktracking(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    for (std::size_t start = from;; ++start) {
        start = NextCandidate(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length) return false;
        if (!backtracker_)
            backtracker_ = std::make_unique<Backtracker>(program_, subject_, !program_.has_backrefs,
                                                         step_budget_);
        if (backtracker_->MatchAt(std::uint32_t(start), slots)) return true;
        if (facts.anchored_start || start >= n) return false;
    }
}

}  // namespace vantello::engine
