// Executes the plan (strategy.cpp says why each step is there and in that order): the steps
// that find the match, each handing over to the next when it gives up, the work bound, and the
// matchers' state kept from one match to the next.
#include "engine/search.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/matchers/anchored_literals.h"
#include "engine/matchers/backtrack.h"
#include "engine/matchers/class_run.h"
#include "engine/matchers/dfa_pool.h"
#include "engine/matchers/lazy_dfa.h"
#include "engine/matchers/lookahead_table.h"
#include "engine/matchers/one_pass.h"
#include "engine/matchers/pike_vm.h"
#include "engine/matchers/span_captures.h"
#include "engine/prefilter/literal_facts.h"
#include "engine/prefilter/literal_set.h"
#include "engine/prefilter/window_filter.h"
#include "engine/simd/unit_scan.h"

namespace vantello::engine {
namespace {

// Units the reverse pass of a pattern anchored at the text's end reads before it asks the
// prefilter for the first candidate start (SearchReverseAnchored).
constexpr std::size_t kReverseWindow = 4096;

// Steps after which a search with backreferences starts its keyed memo: most such searches
// (`\b(\w+)\s+\1\b` on prose) take a few steps per unit and run faster without it.
std::uint64_t KeyedMemoAfter(std::size_t length) {
    return 16 * (std::uint64_t(length) + 1) + 65'536;
}

// The longest window a line-start attempt reads (within SearchLimits::memo_bits too): lines are
// far shorter, and a longer match goes to the DFA.
constexpr std::size_t kMaxLineWindow = 4096;

// Units the line-start attempts may reach, all together, by the time they have gone past
// `position` units: beyond it they would re-read the same text too often (^\s[\s\S]* on many
// short lines) and the DFA takes over. The same for the units anchored literals compare.
std::uint64_t LineWorkAllowed(std::size_t position) {
    return 8 * (std::uint64_t(position) + 1) + 65'536;
}

// Units that failed line-start attempts may reach by then: the DFA rejects a line faster than
// the captures' matcher, so a text where most lines fail (after reading much of them) goes to it.
std::uint64_t LineFailuresAllowed(std::size_t position) {
    return std::uint64_t(position) / 4 + 65'536;
}

}  // namespace

Searcher::Searcher(const Program& program, std::u16string_view subject, MatcherChoice choice,
                   const SearchLimits& limits)
    : program_(program),
      subject_(subject),
      limits_(limits),
      plan_(choice == MatcherChoice::kAuto && program.plan ? *program.plan
                                                           : PlanSearch(program, choice)),
      prefilter_(program.facts, plan_.prefilter, subject) {
    const ScanLevelCap cap(limits.scan_level);
    if (program.has_backrefs || program.has_counters()) {
        step_budget_ = limits.max_work;
        // A match holds a unit of each required set at its start or later: none starts past
        // the last unit of any set.
        for (const CharClass& units : program.required_units) {
            std::size_t last = subject.size();
            while (last > 0 && !units.Contains(subject[last - 1])) --last;
            if (last == 0)
                no_start_ = true;
            else
                last_start_ = std::min(last_start_, last - 1);
        }
        // Every match ends at the text's end with one of these units.
        if (program.ends_at_text_end &&
            (subject.empty() || !program.ending_units.Contains(subject.back())))
            no_start_ = true;
        keyed_memo_after_ = plan_.keyed_memo_from_start ? 0
                            : limits.keyed_memo_after != SearchLimits::kKeyedMemoAuto
                                ? limits.keyed_memo_after
                                : KeyedMemoAfter(subject.size());
    } else {
        use_pike_vm_ = plan_.fallback == Fallback::kPikeVm ||
                       (plan_.fallback == Fallback::kBacktrackerOrPikeVm &&
                        !Backtracker::CanMemoise(program, subject.size(), limits.memo_bits));
        use_dfa_ = plan_.dfa;
        use_reverse_anchored_ = plan_.reverse_anchored;
        use_bounds_ = plan_.bounds_dfa;
        if (plan_.line_starts) {
            // The attempts together reach at most LineWorkAllowed(n) units, each costing up to
            // the program's size (the one-pass table: one step and the cell's group marks): a
            // program too large for that within the bound keeps the DFA.
            std::uint64_t unit_cost = program.code.size();
            if (program.one_pass) {
                line_window_ = kMaxLineWindow - 1;  // no visited set to bound
                unit_cost = 1 + program.one_pass->max_marks;
            } else {
                const std::uint64_t rows =
                    std::max<std::uint64_t>(program.line_plan->memo_count, 1);
                line_window_ =
                    std::size_t(std::min<std::uint64_t>(kMaxLineWindow, limits.memo_bits / rows));
                line_window_ = line_window_ > 0 ? line_window_ - 1 : 0;
            }
            const std::uint64_t attempts_work = unit_cost * LineWorkAllowed(subject.size());
            use_line_starts_ = line_window_ > 0 && attempts_work <= limits.max_work;
            if (use_line_starts_ && program.one_pass)
                one_pass_ = std::make_unique<OnePass>(program, program.one_pass);
        }
        if (plan_.fallback == Fallback::kOnePass) {
            std::shared_ptr<const OnePassPlan> plan =
                program.one_pass ? program.one_pass : OnePassPlan::For(program);
            if (plan) one_pass_ = std::make_unique<OnePass>(program, std::move(plan));
            one_pass_forced_ = one_pass_ != nullptr;
        }
    }
    if (plan_.window_filter) window_filter_ = program.window_filter.get();
    if (plan_.inner_literal) inner_scan_.emplace(*program.inner_literal, subject);
    if (plan_.required_literal)
        required_scan_.emplace(*program.required_literal, program.facts, prefilter_, subject,
                               plan_.required_literal_min_gap);
    if (plan_.anchored_literals) anchored_literals_ = program.anchored_literals.get();
    // A search that a matcher linear in program x subject would run is refused before the work
    // when that product is beyond the bound; a literal or a literal set is found by its scan
    // alone and the DFA counts its own work, so those always run.
    if (program.has_backrefs || program.has_counters()) return;
    if (plan_.LinearMatcherFirst()) RefuseBeyondBound(subject.size());
    if (program.has_lookahead) lookaheads_ = std::make_unique<LookaheadTable>(program, subject);
}

// A DFA whose cache filled up is dropped by its lease; the others go back to the pool.
Searcher::~Searcher() = default;

std::uint64_t Searcher::steps() const noexcept {
    return (backtracker_ ? backtracker_->steps() : 0) + (pike_vm_ ? pike_vm_->steps() : 0) +
           (span_captures_ ? span_captures_->steps() : 0) + (dfa_ ? dfa_->steps() : 0) +
           (bounds_captures_ ? bounds_captures_->steps() : 0) +
           (bounds_dfa_ ? bounds_dfa_->steps() : 0) +
           (line_captures_ ? line_captures_->steps() : 0) + (one_pass_ ? one_pass_->steps() : 0) +
           capture_steps_ + (lookaheads_ ? lookaheads_->steps() : 0);
}

void Searcher::RefuseBeyondBound(std::size_t length, const Program* program) const {
    const std::uint64_t work =
        std::uint64_t((program ? *program : program_).code.size()) * (std::uint64_t(length) + 1);
    if (work > limits_.max_work) throw Error(kErrTooComplex);
}

// Captures of the match that the DFA found at [start, end): no path tried before the winning
// one reads past `stop` (lazy_dfa.cpp), so the Pike VM runs on the span alone; the bounded
// backtracker needs only [start, end) itself, the match's end being known.
bool Searcher::CapturesOnSpan(const Program& program, std::unique_ptr<SpanCaptures>& captures,
                              std::size_t start, std::size_t end, std::size_t stop,
                              std::span<std::int32_t> slots) {
    RefuseBeyondBound(end - start, &program);
    if (plan_.captures == SpanFiller::kOnePass && &program == &program_) {
        // One forward pass from the start follows the match's only path; it reads no further
        // than the DFA's forward scan did.
        if (!one_pass_) one_pass_ = std::make_unique<OnePass>(program_, program_.one_pass);
        return one_pass_->MatchFrom(subject_, start, subject_.size(), slots) ==
               OnePass::Outcome::kFound;
    }
    if (!captures)
        captures = std::make_unique<SpanCaptures>(program, false, limits_.captures_memo_from_start);
    if (captures->VisitedBits(end - start) <= limits_.memo_bits)
        return captures->MatchAt(subject_, start, end, slots);
    // A match too long for a visited set of bounded size: the Pike VM, on the span alone, with
    // one unit of context on each side for the assertions.
    const std::size_t lo = start > 0 ? start - 1 : 0;
    const std::size_t hi = std::min(stop + 1, subject_.size());
    const std::u16string_view span = subject_.substr(lo, hi - lo);
    const std::size_t at = start - lo;
    PikeVm vm(program, span);
    const bool found = vm.Search(
        at, slots, [at](std::size_t pos) { return pos == at ? at : std::u16string_view::npos; });
    capture_steps_ += vm.steps();
    for (std::int32_t& v : slots)
        if (v >= 0) v += std::int32_t(lo);
    return found;
}

std::size_t Searcher::NextFilteredCandidate(std::size_t from) const {
    for (;;) {
        const std::size_t at = prefilter_.NextCandidate(from);
        if (at >= subject_.size() || window_filter_->Allows(subject_, at)) return at;
        from = at + 1;
    }
}

bool Searcher::Search(std::size_t from, std::span<std::int32_t> slots) {
    const ScanLevelCap cap(limits_.scan_level);
    const bool found = SearchFrom(from, slots);
    // No false negatives (prefilter.h): every match starts at a candidate.
    VANTELLO_ENGINE_CHECK(!found ||
                          (slots[0] >= std::int32_t(from) && slots[0] <= slots[1] &&
                           std::size_t(slots[1]) <= subject_.size() &&
                           NextCandidate(std::size_t(slots[0])) == std::size_t(slots[0])));
    return found;
}

bool Searcher::SearchFrom(std::size_t from, std::span<std::int32_t> slots) {
    VANTELLO_ENGINE_CHECK(from <= subject_.size() && slots.size() == program_.SlotCount());
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    if (n - from < facts.min_length) return false;
    if (facts.anchored_start && NextCandidate(from) != 0) return false;
    switch (plan_.direct) {
        case DirectFinder::kNone:
            break;
        case DirectFinder::kLiteral: {
            const std::size_t at = FindUnits(subject_, from, facts.prefix);
            if (at == kNotFound) return false;
            slots[0] = std::int32_t(at);
            slots[1] = std::int32_t(at + facts.prefix.size());
            return true;
        }
        case DirectFinder::kFoldedLiteral: {
            const std::size_t at = prefilter_.NextCandidate(from);
            if (at == kNotFound) return false;
            slots[0] = std::int32_t(at);
            slots[1] = std::int32_t(at + facts.folded_prefix.size());
            return true;
        }
        case DirectFinder::kClassRun: {
            std::size_t start = 0, end = 0;
            if (!program_.class_run->Find(subject_, from, start, end)) return false;
            slots[0] = std::int32_t(start);
            slots[1] = std::int32_t(end);
            return true;
        }
        case DirectFinder::kLiteralSet: {
            std::size_t which = 0;
            const std::size_t at = facts.literal_set->Find(subject_, from, &which);
            if (at == kNotFound) return false;
            slots[0] = std::int32_t(at);
            slots[1] = std::int32_t(at + facts.literal_set->literal(which).size());
            return true;
        }
    }
    if (anchored_literals_) {
        const std::optional<bool> found = SearchAnchoredLiterals(from, slots);
        if (found) return *found;
    }
    if (one_pass_forced_) return SearchOnePass(from, slots);
    if (use_line_starts_) {
        const std::optional<bool> found = SearchLineStarts(from, slots);
        if (found) return *found;
    }
    if (use_bounds_) {
        const std::optional<bool> found = SearchBounds(from, slots);
        if (found) return *found;
        RefuseBeyondBound(n - from);
    }
    if (use_reverse_anchored_) {
        const std::optional<bool> found = SearchReverseAnchored(from, slots);
        if (found) return *found;
    }
    if (use_dfa_) {
        if (!dfa_) dfa_.emplace(program_, limits_.dfa_cache_bytes);
        LazyDfa::Bounds bounds;
        switch (dfa_->dfa().Find(subject_, from, bounds,
                                 [this](std::size_t at) { return NextCandidate(at); })) {
            case LazyDfa::Outcome::kNoMatch:
                return false;
            case LazyDfa::Outcome::kFound:
                if (plan_.captures == SpanFiller::kNone) {
                    slots[0] = std::int32_t(bounds.start);
                    slots[1] = std::int32_t(bounds.end);
                    return true;
                }
                {
                    const bool found = CapturesOnSpan(program_, span_captures_, bounds.start,
                                                      bounds.end, bounds.stop, slots);
                    // Two matchers ran on this match: the captures' matcher must find the
                    // bounds the DFA found.
                    VANTELLO_ENGINE_CHECK(found && std::size_t(slots[0]) == bounds.start &&
                                          std::size_t(slots[1]) == bounds.end);
                    return found;
                }
            case LazyDfa::Outcome::kGaveUp:
                use_dfa_ = false;
                dfa_gave_up_ = true;
                dfa_->MarkGaveUp();
                RefuseBeyondBound(n - from);
                break;
        }
    }
    if (use_pike_vm_) {
        if (!pike_vm_) pike_vm_ = std::make_unique<PikeVm>(program_, subject_, lookaheads_.get());
        return pike_vm_->Search(from, slots, [this](std::size_t at) { return NextCandidate(at); });
    }
    return SearchBacktracking(from, slots);
}

std::optional<bool> Searcher::SearchReverseAnchored(std::size_t from,
                                                    std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    // The reverse pass stops where no match can start any more, often a few units back. Where
    // it reads further and the prefilter is a vector scan (a fraction of a cycle per unit), the
    // first candidate start bounds it: it then reads no more than a forward search from that
    // candidate would (plus the window read once already); no candidate, no match.
    bool scan_prefilter = false;
    switch (plan_.prefilter) {
        case Prefilter::Kind::kPrefix:
        case Prefilter::Kind::kFoldedPrefix:
        case Prefilter::Kind::kLiteralSet:
        case Prefilter::Kind::kUnits:
            scan_prefilter = true;
            break;
        default:
            break;
    }
    const std::size_t window_low =
        scan_prefilter && n - from > kReverseWindow ? n - kReverseWindow : from;
    if (!dfa_) dfa_.emplace(program_, limits_.dfa_cache_bytes);
    LazyDfa::Bounds bounds;
    LazyDfa::Outcome outcome = dfa_->dfa().FindEndingAtTextEnd(subject_, window_low, bounds);
    if (outcome != LazyDfa::Outcome::kGaveUp && window_low > from && bounds.reached == window_low) {
        const std::size_t lowest = NextCandidate(from);
        if (lowest == kNone || lowest > n) return false;
        if (lowest < window_low)
            outcome = dfa_->dfa().FindEndingAtTextEnd(subject_, lowest, bounds);
    }
    switch (outcome) {
        case LazyDfa::Outcome::kNoMatch:
            return false;
        case LazyDfa::Outcome::kGaveUp:
            // Its states outgrew the cache: the DFA is dropped, as when a forward pass gives up.
            use_reverse_anchored_ = false;
            use_dfa_ = false;
            dfa_gave_up_ = true;
            dfa_->MarkGaveUp();
            RefuseBeyondBound(n - from);
            return std::nullopt;
        case LazyDfa::Outcome::kFound:
            break;
    }
    // A reverse scan ends at a real start: a match runs from there to the text's end.
    if (plan_.captures == SpanFiller::kNone) {
        VANTELLO_ENGINE_CHECK(bounds.end == n && SpanMatches(bounds.start, n));
        slots[0] = std::int32_t(bounds.start);
        slots[1] = std::int32_t(n);
        return true;
    }
    const bool found =
        CapturesOnSpan(program_, span_captures_, bounds.start, n, bounds.stop, slots);
    VANTELLO_ENGINE_CHECK(found && std::size_t(slots[0]) == bounds.start &&
                          std::size_t(slots[1]) == n);
    return found;
}

bool Searcher::SpanMatches(std::size_t start, std::size_t end) const {
    SpanCaptures captures(program_);
    std::vector<std::int32_t> slots(program_.SlotCount());
    return captures.MatchAt(subject_, start, end, slots);
}

std::optional<bool> Searcher::SearchBounds(std::size_t from, std::span<std::int32_t> slots) {
    const Program& bounds_program = *program_.bounds_program;
    if (!bounds_dfa_) {
        bounds_dfa_.emplace(bounds_program, limits_.dfa_cache_bytes);
        const Prefilter::Kind kind = bounds_program.plan ? bounds_program.plan->prefilter
                                                         : ChoosePrefilter(bounds_program.facts);
        bounds_prefilter_ = std::make_unique<Prefilter>(bounds_program.facts, kind, subject_);
        bounds_slots_.resize(bounds_program.SlotCount());
    }
    LazyDfa::Bounds bounds;
    switch (bounds_dfa_->dfa().Find(subject_, from, bounds, [this](std::size_t at) {
        if (program_.facts.anchored_start) return NextCandidate(at);
        return bounds_prefilter_->NextCandidate(at);
    })) {
        case LazyDfa::Outcome::kNoMatch:
            return false;
        case LazyDfa::Outcome::kGaveUp:
            use_bounds_ = false;
            dfa_gave_up_ = true;
            bounds_dfa_->MarkGaveUp();
            return std::nullopt;
        case LazyDfa::Outcome::kFound:
            break;
    }
    const bool found = CapturesOnSpan(bounds_program, bounds_captures_, bounds.start, bounds.end,
                                      bounds.stop, bounds_slots_);
    VANTELLO_ENGINE_CHECK(found && std::size_t(bounds_slots_[0]) == bounds.start &&
                          std::size_t(bounds_slots_[1]) == bounds.end);
    // The pattern's own slots come first; the extra group, last, starts at the match's end.
    std::copy_n(bounds_slots_.begin(), slots.size(), slots.begin());
    const std::int32_t end = bounds_slots_[2 * bounds_program.group_count];
    if (end >= 0) slots[1] = end;
    return found;
}

std::optional<bool> Searcher::SearchAnchoredLiterals(std::size_t& from,
                                                     std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    for (std::size_t at = NextCandidate(from); at < n; at = NextCandidate(at + 1)) {
        std::size_t end = 0;
        if (anchored_literals_->MatchAt(subject_, at, end, anchored_work_)) {
            slots[0] = std::int32_t(at);
            slots[1] = std::int32_t(end);
            return true;
        }
        if (anchored_work_ > LineWorkAllowed(at)) {
            // Literals compared over and over from nearby candidates: the DFA goes on from here.
            anchored_literals_ = nullptr;
            from = at;
            return std::nullopt;
        }
    }
    return false;
}

std::optional<bool> Searcher::SearchLineStarts(std::size_t& from, std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    if (!one_pass_ && !line_captures_)
        line_captures_ =
            std::make_unique<SpanCaptures>(program_, true, limits_.captures_memo_from_start);
    for (std::size_t start = NextCandidate(from);; start = NextCandidate(start + 1)) {
        if (start == std::u16string_view::npos || n - start < program_.facts.min_length)
            return false;
        const std::size_t window_end = n - start > line_window_ ? start + line_window_ : n;
        // One-pass programs take the table; the others the captures' matcher, end open.
        const SpanCaptures::Outcome outcome =
            one_pass_ ? one_pass_->MatchFrom(subject_, start, window_end, slots)
                      : line_captures_->MatchFrom(subject_, start, window_end, slots);
        const std::size_t extent =
            one_pass_ ? one_pass_->last_extent() : line_captures_->last_extent();
        const bool found = outcome == SpanCaptures::Outcome::kFound;
        const bool unsure = outcome == SpanCaptures::Outcome::kUnsure;
        line_work_ += extent + 1;
        if (line_work_ > LineWorkAllowed(start)) use_line_starts_ = false;
        if (found) return true;
        line_failed_work_ += extent + 1;
        if (line_failed_work_ > LineFailuresAllowed(start)) use_line_starts_ = false;
        if (unsure || !use_line_starts_) {
            use_line_starts_ = false;
            from = start;
            return std::nullopt;
        }
        if (start >= n) return false;
    }
}

// Forced one-pass: an attempt from every candidate start, each reading up to the end. The
// attempts may re-read the same units, so their work is counted against the bound.
bool Searcher::SearchOnePass(std::size_t from, std::span<std::int32_t> slots) {
    const std::size_t n = subject_.size();
    for (std::size_t start = NextCandidate(from);; start = NextCandidate(start + 1)) {
        if (start == std::u16string_view::npos || n - start < program_.facts.min_length)
            return false;
        const OnePass::Outcome outcome = one_pass_->MatchFrom(subject_, start, n, slots);
        if (one_pass_->steps() > limits_.max_work) throw Error(kErrTooComplex);
        if (outcome == OnePass::Outcome::kFound) return true;
        if (program_.facts.anchored_start || start >= n) return false;
    }
}

bool Searcher::SearchBacktracking(std::size_t from, std::span<std::int32_t> slots) {
    const LiteralFacts& facts = program_.facts;
    const std::size_t n = subject_.size();
    if (!backtracker_)
        backtracker_ = std::make_unique<Backtracker>(program_, subject_, true, step_budget_,
                                                     lookaheads_.get(), keyed_memo_after_);
    // Where the prefilter would only test each unit against the first units, the backtracker's
    // scan for the program's first tests (\b, then one of those units) does that and more: one
    // scan per attempt instead of two.
    const bool entry_scan_only = plan_.entry_scan && backtracker_->ScansEntryUnits();
    if (no_start_) return false;
    if (entry_scan_only) {
        if (n < facts.min_length) return false;
        return backtracker_->FindMatch(from, std::min(last_start_, n - facts.min_length), slots);
    }
    for (std::size_t start = from;; ++start) {
        start = NextCandidate(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length) return false;
        // Past the candidates where the program's first tests fail (mid-word for \b\w).
        if (!facts.anchored_start) start = backtracker_->NextStart(start);
        if (start == std::u16string_view::npos || n - start < facts.min_length ||
            start > last_start_)
            return false;
        if (backtracker_->MatchAt(std::uint32_t(start), slots)) return true;
        if (facts.anchored_start || start >= n) return false;
    }
}

}  // namespace vantello::engine
