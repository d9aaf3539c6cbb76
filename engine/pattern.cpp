// The public Pattern: compile (parse, compile, literal facts), search, global iteration.
#include "engine/pattern.h"

#include <limits>
#include <new>

#include "engine/check.h"
#include "engine/compiler.h"
#include "engine/dfa_pool.h"
#include "engine/lazy_dfa.h"
#include "engine/literal_facts.h"
#include "engine/parser.h"
#include "engine/pike_vm.h"
#include "engine/program.h"
#include "engine/program_analysis.h"
#include "engine/replace.h"
#include "engine/search.h"
#include "engine/span_captures.h"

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

}  // namespace

Pattern Pattern::Compile(std::u16string_view pattern, unsigned flags) {
    return TranslatingOutOfMemory([&] {
        const ParsedPattern parsed = Parse(pattern);
        std::unique_ptr<Program> program = CompileTree(parsed, flags & (kIgnoreCase | kMultiline));
        VANTELLO_ENGINE_CHECK(WellFormed(*program));
        program->facts = ComputeLiteralFacts(*program);
        program->lookahead_depth = LookaheadDepth(*program);
        program->dfa_supported = LazyDfa::Supports(*program);
        if (program->dfa_supported) {
            program->dfa_pool = std::make_shared<DfaPool>();
            program->span_plan = SpanCapturePlan::For(*program);
        }
        return Pattern(std::shared_ptr<const Program>(std::move(program)));
    });
}

int Pattern::groupCount() const noexcept {
    return int(program_->group_count);
}
unsigned Pattern::flags() const noexcept {
    return program_->flags;
}

bool Pattern::Search(std::u16string_view subject, std::size_t from, std::span<std::int32_t> slots,
                     SearchStats* stats) const {
    if (slots.size() != program_->SlotCount())
        throw std::invalid_argument("Pattern::Search: wrong slot count");
    if (from > subject.size()) throw std::out_of_range("Pattern::Search: start beyond the subject");
    CheckSubjectLength(subject);
    return TranslatingOutOfMemory([&] {
        Searcher searcher(*program_, subject);
        const bool found = searcher.Search(from, slots);
        if (stats) stats->steps += searcher.steps();
        return found;
    });
}

bool Pattern::Test(std::u16string_view subject) const {
    std::vector<std::int32_t> slots(program_->SlotCount());
    return Search(subject, 0, slots);
}

MatchList Pattern::FindAll(std::u16string_view subject, bool global, SearchStats* stats) const {
    MatchList list;
    FindAll(subject, global, list, stats);
    return list;
}

void Pattern::FindAll(std::u16string_view subject, bool global, MatchList& out,
                      SearchStats* stats) const {
    out.group_count_ = int(program_->group_count);
    std::vector<std::int32_t>& all = out.slots_;
    all.clear();
    CheckSubjectLength(subject);
    try {
        TranslatingOutOfMemory([&] {
            Searcher searcher(*program_, subject);
            const std::size_t width = program_->SlotCount();
            std::vector<std::int32_t> slots(width);
            std::size_t from = 0;
            while (from <= subject.size() && searcher.Search(from, slots)) {
                all.insert(all.end(), slots.begin(), slots.end());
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
                                bool global) const {
    const MatchList matches = FindAll(subject, global);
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
