// The engine as vantello-match drives it for listing, counting and JSON answers: one compiled
// pattern, and its matches handed over one by one as the search finds them, so that a run on a
// large subject keeps no list of matches (memory: the subject plus a constant).
// This is the only file of the tool that uses the engine's own classes; everything else goes
// through the regex layer or these few functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"

namespace vantello::engine {
class Pattern;
struct SearchLimits;
}  // namespace vantello::engine

namespace vantello::tools {

// A failure of the engine, numbered as the flavour numbers it, with the message the window
// shows for it. Pattern errors carry the code-unit offset of the fault. A search stopped by the
// work bound after it had handed over matches says how many, instead of "no result".
class EngineFailure : public std::runtime_error {
  public:
    static constexpr std::size_t kNoOffset = std::size_t(-1);
    explicit EngineFailure(int number, std::size_t offset = kNoOffset);
    EngineFailure(const EngineFailure& failure, std::size_t matchesBefore);
    int Number() const noexcept { return number_; }
    com::HRESULT HResult() const noexcept { return com::MakeControlError(number_); }
    std::size_t Offset() const noexcept { return offset_; }

  private:
    int number_;
    std::size_t offset_;
};

// The slots of one match: [0], [1] the whole match [start, end); [2k], [2k+1] group k, both -1
// when the group took no part.
using MatchSlots = std::span<const std::int32_t>;

class PatternSearch {
  public:
    // Throws EngineFailure (5017..5021 with an offset, 7 out of memory). `maxWork`: the work
    // bound of each search (none: the engine's default); past it a search fails with 5090.
    PatternSearch(std::u16string_view pattern, bool ignoreCase, bool multiline,
                  std::optional<std::uint64_t> maxWork = std::nullopt);

    int GroupCount() const noexcept;

    // Calls `onMatch` for every match left to right, as the window's global search finds them,
    // up to `maxMatches`; `onMatch` returns false to stop early. Returns the number of matches
    // handed over. Throws EngineFailure when the search fails part way (the matches before stay
    // handed over, and the failure counts them), and lets what `onMatch` throws pass.
    using OnMatch = std::function<bool(MatchSlots slots)>;
    std::size_t ForEachMatch(std::u16string_view subject, std::uint64_t maxMatches,
                             const OnMatch& onMatch) const;

    // Hands `write` the subject with its first `maxMatches` matches replaced by `replacement`
    // (its $ tokens expanded), piece by piece: memory holds the subject and one replacement.
    // The matches are found once before anything is handed over, so a search that fails
    // throws EngineFailure before the first piece. Returns the number of matches replaced.
    using OnText = std::function<void(std::u16string_view piece)>;
    std::size_t ReplaceInto(std::u16string_view subject, std::u16string_view replacement,
                            std::uint64_t maxMatches, const OnText& write) const;

  private:
    std::shared_ptr<const engine::Pattern> regex_;
    std::shared_ptr<const engine::SearchLimits> limits_;
};

}  // namespace vantello::tools
