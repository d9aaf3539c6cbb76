// The match and sub-match objects of a collection whose engine lends its places out
// (IMatchTableSource): made from the engine's compact match array instead of from an engine
// object per match, and recycled. A collection keeps one spare match object and hands it out
// again, pointed at the next index, once every caller has released it (its count is back to the
// collection's one reference); a match keeps its sub-match list the same way. An object a caller
// still holds is never touched: the next request makes a new one, so a held match keeps its
// value. A run that fetches each match, reads it and lets it go thus allocates no object per
// match.
//
// The answers are those the engine's objects give (the same texts, Empty for a group that took no
// part, the same offsets); a request the table cannot answer (an index out of range, memory
// running out) goes to the engine's own objects, so that it fails exactly as they fail.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/interfaced_object.h"
#include "regex_layer/engine_interfaces.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex_interfaces.h"

namespace VBScriptRegex {

class TTableSubMatches : public com::TInterfacedObject<ISubMatches> {
  public:
    TTableSubMatches(com::ComPtr<VBScript_IMatchCollection2> owner, const MatchTable& table,
                     std::int32_t matchIndex)
        : owner_(std::move(owner)), table_(table), matchIndex_(matchIndex) {}

    void MoveTo(std::int32_t matchIndex) { matchIndex_ = matchIndex; }

    std::int32_t GetCount() override;
    com::Variant GetItem(std::int32_t index) override;
    std::optional<std::int32_t> FirstIndexOf(std::int32_t index) override;

  private:
    // The engine's own sub-match list of this match, for the requests the table cannot answer.
    com::ComPtr<ISubMatches> FromEngine();

    com::ComPtr<VBScript_IMatchCollection2> owner_;
    MatchTable table_;
    std::int32_t matchIndex_;
};

class TTableMatch : public com::TInterfacedObject<IMatch> {
  public:
    // `owner` keeps the table's memory alive.
    TTableMatch(com::ComPtr<VBScript_IMatchCollection2> owner, const MatchTable& table,
                std::int32_t index)
        : owner_(std::move(owner)), table_(table), index_(index) {}

    // Points this object at another match of the same table; only while nobody else holds it.
    void MoveTo(std::int32_t index) { index_ = index; }

    std::u16string GetValue() override;
    std::int32_t GetFirstIndex() override;
    std::int32_t GetLength() override;
    com::ComPtr<ISubMatches> GetSubMatches() override;

  private:
    com::ComPtr<VBScript_IMatchCollection2> owner_;
    MatchTable table_;
    std::int32_t index_;
    com::ComPtr<TTableSubMatches> spareSubMatches_;
};

// The spare match object of a collection: what TMatchCollection::GetItem hands out for an index
// of its table.
class TableMatchRecycler {
  public:
    // Match `index` (in range) of `table`, owned by `owner`.
    com::ComPtr<IMatch> MatchAt(const com::ComPtr<VBScript_IMatchCollection2>& owner,
                                const MatchTable& table, std::int32_t index);

  private:
    com::ComPtr<TTableMatch> spare_;
};

}  // namespace VBScriptRegex
