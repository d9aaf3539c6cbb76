#include "tools/match/pattern_search.h"

#include <limits>
#include <new>
#include <vector>

#include "engine/pattern.h"
#include "engine/search.h"
#include "regex_layer/regex_exception.h"

namespace vantello::tools {
namespace {

// The text the window shows: the regex layer's table first, the engine's own description for
// the numbers only the engine knows.
std::string MessageOf(int number) {
    const std::string_view layerText = VBScriptRegex::LookupEngineMessage(number);
    if (!layerText.empty()) return std::string(layerText);
    return std::string(engine::ErrorDescription(number));
}

}  // namespace

EngineFailure::EngineFailure(int number, std::size_t offset)
    : std::runtime_error(MessageOf(number)), number_(number), offset_(offset) {}

PatternSearch::PatternSearch(std::u16string_view pattern, bool ignoreCase, bool multiline,
                             std::optional<std::uint64_t> maxWork) {
    engine::SearchLimits limits;
    if (maxWork) limits.max_work = *maxWork;
    limits_ = std::make_shared<const engine::SearchLimits>(limits);
    const unsigned flags =
        (ignoreCase ? engine::kIgnoreCase : 0u) | (multiline ? engine::kMultiline : 0u);
    try {
        regex_ = std::make_shared<const engine::Pattern>(engine::Pattern::Compile(pattern, flags));
    } catch (const engine::Error& error) {
        throw EngineFailure(error.number(), error.offset() == engine::Error::kNoOffset
                                                ? EngineFailure::kNoOffset
                                                : error.offset());
    } catch (const std::bad_alloc&) {
        throw EngineFailure(engine::kErrOutOfMemory);
    }
}

int PatternSearch::GroupCount() const noexcept {
    return regex_->groupCount();
}

std::size_t PatternSearch::ForEachMatch(std::u16string_view subject, bool all,
                                        const OnMatch& onMatch) const {
    if (subject.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw EngineFailure(engine::kErrOutOfMemory);
    std::size_t count = 0;
    std::vector<std::int32_t> slots;
    std::shared_ptr<const engine::Program> program;
    std::unique_ptr<engine::Searcher> searcher;
    try {
        program = regex_->ProgramFor(subject.size());
        slots.resize(2 * (std::size_t(regex_->groupCount()) + 1));
        // One searcher for the whole subject, as the engine's own global search keeps one: its
        // per-subject work (lookahead table, work budget) is done and counted once.
        searcher = std::make_unique<engine::Searcher>(*program, subject,
                                                      engine::MatcherChoice::kAuto, *limits_);
    } catch (const engine::Error& error) {
        throw EngineFailure(error.number());
    } catch (const std::bad_alloc&) {
        throw EngineFailure(engine::kErrOutOfMemory);
    }
    std::size_t from = 0;
    while (from <= subject.size()) {
        bool found = false;
        try {
            found = searcher->Search(from, slots);
        } catch (const engine::Error& error) {
            throw EngineFailure(error.number());
        } catch (const std::bad_alloc&) {
            throw EngineFailure(engine::kErrOutOfMemory);
        }
        if (!found) break;
        ++count;
        if (!onMatch(slots) || !all) break;
        // After an empty match the next search starts one unit further on.
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return count;
}

PatternSearch::Replaced PatternSearch::Replace(std::u16string_view subject,
                                               std::u16string_view replacement, bool all) const {
    try {
        Replaced out;
        out.matched = regex_->Test(subject, limits_.get());
        out.text = regex_->Replace(subject, replacement, all, limits_.get());
        return out;
    } catch (const engine::Error& error) {
        throw EngineFailure(error.number());
    } catch (const std::bad_alloc&) {
        throw EngineFailure(engine::kErrOutOfMemory);
    }
}

}  // namespace vantello::tools
