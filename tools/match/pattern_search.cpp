#include "tools/match/pattern_search.h"

#include <limits>
#include <new>
#include <vector>

#include "engine/pattern.h"
#include "engine/replace.h"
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

// "Regular expression too complex for this subject: the search was stopped and no result was
// produced" keeps its first part and tells what was produced.
EngineFailure::EngineFailure(const EngineFailure& failure, std::size_t matchesBefore)
    : std::runtime_error(
          failure.Number() == engine::kErrTooComplex && matchesBefore > 0
              ? std::string(failure.what()).substr(0, std::string_view(failure.what()).find(':')) +
                    ": the search was stopped by the work bound after " +
                    std::to_string(matchesBefore) + (matchesBefore == 1 ? " match" : " matches")
              : std::string(failure.what())),
      number_(failure.number_),
      offset_(failure.offset_) {}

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

std::size_t PatternSearch::ForEachMatch(std::u16string_view subject, std::uint64_t maxMatches,
                                        const OnMatch& onMatch) const {
    if (subject.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw EngineFailure(engine::kErrOutOfMemory);
    std::size_t count = 0;
    if (maxMatches == 0) return 0;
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
            throw EngineFailure(EngineFailure(error.number()), count);
        } catch (const std::bad_alloc&) {
            throw EngineFailure(engine::kErrOutOfMemory);
        }
        if (!found) break;
        ++count;
        if (!onMatch(slots) || count == maxMatches) break;
        // After an empty match the next search starts one unit further on.
        from = slots[1] == slots[0] ? std::size_t(slots[1]) + 1 : std::size_t(slots[1]);
    }
    return count;
}

std::size_t PatternSearch::ReplaceInto(std::u16string_view subject, std::u16string_view replacement,
                                       std::uint64_t maxMatches, const OnText& write) const {
    std::size_t count = 0;
    try {
        count = ForEachMatch(subject, maxMatches, [](MatchSlots) { return true; });
    } catch (const EngineFailure& failure) {
        throw EngineFailure(failure.Number());  // no piece was made: "no result was produced"
    }
    std::size_t copied = 0;
    std::u16string expanded;
    ForEachMatch(subject, count, [&](MatchSlots slots) {
        write(subject.substr(copied, std::size_t(slots[0]) - copied));
        expanded.clear();
        try {
            engine::AppendReplacement(expanded, subject, slots, replacement);
        } catch (const std::bad_alloc&) {
            throw EngineFailure(engine::kErrOutOfMemory);
        }
        write(expanded);
        copied = std::size_t(slots[1]);
        return true;
    });
    write(subject.substr(copied));
    return count;
}

}  // namespace vantello::tools
