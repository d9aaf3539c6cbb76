// The public Pattern: compile (parse, compile, literal facts), search, global iteration.
#include "engine/pattern.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>
#include <new>

#include "engine/check.h"
#include "engine/matchers/anchored_literals.h"
#include "engine/matchers/class_run.h"
#include "engine/matchers/dfa_pool.h"
#include "engine/matchers/lazy_dfa.h"
#include "engine/matchers/one_pass.h"
#include "engine/matchers/pike_vm.h"
#include "engine/matchers/span_captures.h"
#include "engine/prefilter/inner_literal.h"
#include "engine/prefilter/literal_facts.h"
#include "engine/prefilter/required_literal.h"
#include "engine/prefilter/window_filter.h"
#include "engine/program/compiler.h"
#include "engine/program/program.h"
#include "engine/program/program_analysis.h"
#include "engine/program/required_units.h"
#include "engine/program/trailing_lookahead.h"
#include "engine/replace.h"
#include "engine/search.h"
#include "engine/strategy.h"
#include "engine/syntax/parser.h"

namespace vantello::engine {
namespace {

// Runs `body`, turning an allocation failure into the flavour's "Out of Memory".
template <typename Body>
auto TranslatingOutOfMemory(Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw Error(kErrOutOfMemory);
    } catch (const std::length_error&) {
        throw Error(kErrOutOfMemory);
    }
}

void CheckSubjectLength(std::u16string_view subject) {
    if (subject.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw Error(kErrOutOfMemory);
}

// Programs smaller than this are not compiled again for short subjects: the compile would cost
// more than the repeat's copies.
constexpr std::size_t kCappingWorthwhileSize = 4096;

// The lazy DFA's share of a compiled program: whether it runs it, and what it needs then.
void AddDfaFacts(Program& program) {
    program.dfa_supported = LazyDfa::Supports(program);
    if (!program.dfa_supported) return;
    program.dfa_pool = std::make_shared<DfaPool>();
    program.span_plan = SpanCapturePlan::For(program);
}

// Adds to a compiled program what the matchers and the search strategy need to know.
std::shared_ptr<const Program> Analyse(std::unique_ptr<Program> program) {
    VANTELLO_ENGINE_CHECK(WellFormed(*program));
    if (std::unique_ptr<Program> bounds = TrailingLookaheadBounds(*program)) {
        VANTELLO_ENGINE_CHECK(WellFormed(*bounds));
        bounds->facts = ComputeLiteralFacts(*bounds);
        AddDfaFacts(*bounds);
        bounds->plan = std::make_shared<const SearchPlan>(PlanSearch(*bounds));
        if (bounds->dfa_supported) program->bounds_program = std::move(bounds);
    }
    program->facts = ComputeLiteralFacts(*program);
    program->facts.min_length = std::max(program->facts.min_length, program->min_match_length);
    program->lookahead_depth = LookaheadDepth(*program);
    AddDfaFacts(*program);
    if (program->dfa_supported) {
        // The table serves the program's own captures (a bounds program's captures come from
        // the bounded backtracker, so it gets none).
        if (program->group_count > 0) program->one_pass = OnePassPlan::For(*program);
        if (program->facts.line_anchored && !program->facts.anchored_start &&
            program->group_count > 0)
            program->line_plan = SpanCapturePlan::For(*program, true);
    }
    if (program->has_backrefs) {
        program->required_units = RequiredUnits(*program);
        if (std::optional<CharClass> ending = EndingUnits(*program)) {
            program->ends_at_text_end = true;
            program->ending_units = std::move(*ending);
        }
    }
    program->window_filter = WindowFilter::For(*program);
    program->inner_literal = InnerLiteral::For(*program);
    program->required_literal = RequiredLiteral::For(*program);
    if (std::optional<ClassRun> run = ClassRun::Of(*program))
        program->class_run = std::make_shared<const ClassRun>(std::move(*run));
    program->anchored_literals = AnchoredLiterals::Of(*program);
    program->plan = std::make_shared<const SearchPlan>(PlanSearch(*program));
    return program;
}

std::shared_ptr<const Program> Build(const ParsedPattern& parsed, unsigned flags,
                                     const CompileOptions& options) {
    return Analyse(CompileTree(parsed, flags, options));
}

// Whether ProgramFor may compile the tree again: a counted repeat worth capping, or copies
// left for later.
bool KeepsTree(const Program& program) {
    return (program.cappable_count > 0 &&
            (program.code.size() >= kCappingWorthwhileSize || program.has_counters())) ||
           program.expansion_deferred;
}

}  // namespace

// The tree, kept to compile again, and the last program compiled for a capped subject length
// or with the full expansion budget (consecutive searches usually have subjects of about the
// same length). Shared by the copies of a Pattern, which may search from several threads at once.
struct Pattern::CappedPrograms {
    ParsedPattern tree;
    unsigned flags = 0;
    std::uint64_t eager_budget = 0;  // the expansion budget of Compile
    std::mutex mutex;
    CompileOptions options;  // those of `program`
    std::shared_ptr<const Program> program;
};

Pattern Pattern::Compile(std::u16string_view pattern, unsigned flags) {
    return TranslatingOutOfMemory([&] {
        flags &= kIgnoreCase | kMultiline;
        ParsedPattern parsed = Parse(pattern);
        CompileOptions options;
        options.expansion_budget = EagerExpansionBudget(pattern.size());
        std::unique_ptr<Program> compiled = CompileTree(parsed, flags, options);
        std::shared_ptr<CappedPrograms> capped;
        if (KeepsTree(*compiled)) {
            capped = std::make_shared<CappedPrograms>();
            capped->tree = std::move(parsed);
            capped->flags = flags;
            capped->eager_budget = options.expansion_budget;
        } else {
            // Freed before the analyses: a pasted literal's tree (a node per unit) would
            // otherwise add to their peak.
            parsed = ParsedPattern{};
        }
        return Pattern(Analyse(std::move(compiled)), std::move(capped));
    });
}

Pattern Pattern::CompileCapped(std::u16string_view pattern, unsigned flags,
                               std::uint32_t count_cap) {
    return TranslatingOutOfMemory([&] {
        return Pattern(
            Build(Parse(pattern), flags & (kIgnoreCase | kMultiline), CompileOptions{count_cap}),
            nullptr);
    });
}

std::shared_ptr<const Program> Pattern::ProgramFor(std::size_t subject_length) const {
    if (!capped_) return program_;
    const bool capping = program_->cappable_count > 0 && subject_length <= program_->cappable_count;
    // The copies the compile left as counters pay off only where a match can fit: a shorter
    // subject is answered by the minimum length alone.
    const bool expanding =
        program_->expansion_deferred && subject_length >= program_->min_match_length;
    if (!capping && !expanding) return program_;
    CompileOptions options;
    if (capping) {
        // A power of two at least the length: one program serves subjects of similar lengths.
        options.count_cap = std::uint32_t(std::min<std::uint64_t>(
            std::bit_ceil(std::max<std::uint64_t>(subject_length, 1)), program_->cappable_count));
    }
    if (!expanding) options.expansion_budget = capped_->eager_budget;
    const std::lock_guard<std::mutex> lock(capped_->mutex);
    if (!capped_->program || capped_->options.count_cap != options.count_cap ||
        capped_->options.expansion_budget != options.expansion_budget) {
        try {
            capped_->program = TranslatingOutOfMemory(
                [&] { return Build(capped_->tree, capped_->flags, options); });
        } catch (const Error& e) {
            // The copies with the rest of a long pattern pass the largest program: the
            // counters stay (kept under the options asked for, so that it is not tried again).
            if (!expanding || e.number() != kErrOutOfMemory) throw;
            CompileOptions eager = options;
            eager.expansion_budget = capped_->eager_budget;
            capped_->program =
                TranslatingOutOfMemory([&] { return Build(capped_->tree, capped_->flags, eager); });
        }
        capped_->options = options;
    }
    return capped_->program;
}

int Pattern::groupCount() const noexcept {
    return int(program_->group_count);
}
unsigned Pattern::flags() const noexcept {
    return program_->flags;
}

bool Pattern::Search(std::u16string_view subject, std::size_t from, std::span<std::int32_t> slots,
                     SearchStats* stats, const SearchLimits* limits) const {
    if (slots.size() != program_->SlotCount())
        throw std::invalid_argument("Pattern::Search: wrong slot count");
    if (from > subject.size()) throw std::out_of_range("Pattern::Search: start beyond the subject");
    CheckSubjectLength(subject);
    return TranslatingOutOfMemory([&] {
        const std::shared_ptr<const Program> program = ProgramFor(subject.size());
        Searcher searcher(*program, subject, MatcherChoice::kAuto,
                          limits ? *limits : SearchLimits{});
        const bool found = searcher.Search(from, slots);
        if (stats) stats->steps += searcher.steps();
        return found;
    });
}

bool Pattern::Test(std::u16string_view subject, const SearchLimits* limits) const {
    std::vector<std::int32_t> slots(program_->SlotCount());
    return Search(subject, 0, slots, nullptr, limits);
}

MatchList Pattern::FindAll(std::u16string_view subject, bool global, SearchStats* stats,
                           const SearchLimits* limits) const {
    MatchList list;
    FindAll(subject, global, list, stats, limits);
    return list;
}

void Pattern::FindAll(std::u16string_view subject, bool global, MatchList& out, SearchStats* stats,
                      const SearchLimits* limits) const {
    out.group_count_ = int(program_->group_count);
    std::vector<std::int32_t>& all = out.slots_;
    all.clear();
    CheckSubjectLength(subject);
    try {
        TranslatingOutOfMemory([&] {
            const std::shared_ptr<const Program> program = ProgramFor(subject.size());
            Searcher searcher(*program, subject, MatcherChoice::kAuto,
                              limits ? *limits : SearchLimits{});
            // Each search writes its match's slots straight into the list's end (no copy per
            // match); the space a failed search was given is taken back.
            const std::size_t width = program_->SlotCount();
            std::size_t from = 0;
            while (from <= subject.size()) {
                const std::size_t at = all.size();
                all.resize(at + width);
                const std::span<std::int32_t> slots(all.data() + at, width);
                if (!searcher.Search(from, slots)) {
                    all.resize(at);
                    break;
                }
                if (!global) break;
                // After an empty match the next search starts one unit further on.
                from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
            }
            if (stats) stats->steps += searcher.steps();
        });
    } catch (...) {
        all.clear();
        throw;
    }
}

std::u16string Pattern::Replace(std::u16string_view subject, std::u16string_view replacement,
                                bool global, const SearchLimits* limits) const {
    const MatchList matches = FindAll(subject, global, nullptr, limits);
    return TranslatingOutOfMemory([&] {
        std::u16string out;
        std::size_t copied = 0;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            out.append(subject.substr(copied, std::size_t(matches.start(i)) - copied));
            AppendReplacement(out, subject, matches.slots(i), replacement);
            copied = std::size_t(matches.end(i));
        }
        out.append(subject.substr(copied));
        return out;
    });
}

}  // namespace vantello::engine
