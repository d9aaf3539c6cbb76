// The places of every match of a collection at once: a view over the engine's own storage of
// one Execute (the subject searched and each match's and group's offsets), for clients that
// show millions of matches (the window's list, highlights and export) without an object per
// match. A collection answers IMatchTableSource; its table stays valid, unchanged, for as long
// as a reference to that collection is held.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/com/unknown.h"

namespace VBScriptRegex {

struct MatchTable {
    const std::int32_t* offsets = nullptr;  // per match 2 * (groupCount + 1) offsets, flat
    std::int32_t count = 0;
    std::int32_t groupCount = 0;
    std::u16string_view subject;

    std::size_t Stride() const { return 2 * (static_cast<std::size_t>(groupCount) + 1); }
    std::int32_t Start(std::int32_t match) const { return offsets[Stride() * std::size_t(match)]; }
    std::int32_t End(std::int32_t match) const {
        return offsets[Stride() * std::size_t(match) + 1];
    }
    // Group `group` (0-based) of a match: -1 and -1 when it took no part.
    std::int32_t GroupStart(std::int32_t match, std::int32_t group) const {
        return offsets[Stride() * std::size_t(match) + 2 * std::size_t(group) + 2];
    }
    std::int32_t GroupEnd(std::int32_t match, std::int32_t group) const {
        return offsets[Stride() * std::size_t(match) + 2 * std::size_t(group) + 3];
    }
    // The text of [start, end) of the subject.
    std::u16string_view Text(std::int32_t start, std::int32_t end) const {
        return subject.substr(std::size_t(start), std::size_t(end - start));
    }
};

struct IMatchTableSource : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{C0F3A7E2-5B14-4D8A-9E61-2F7B3D09A5C8}");

    // The table, or none when the engine does not lend its places out (then only the objects
    // per match tell them).
    virtual std::optional<MatchTable> GetTable() = 0;

  protected:
    ~IMatchTableSource() = default;
};

}  // namespace VBScriptRegex
