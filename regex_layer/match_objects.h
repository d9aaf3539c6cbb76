// The result objects: thin wrappers over the engine's match collection, match and sub-match
// list. Each holds one reference to its engine object and none to the wrapper that made it;
// no answer is cached, every call asks the engine again. When the engine lends its places out
// (IMatchPlaces), the collection hands out matches read from that table instead, recycled
// (regex_layer/table_match_objects.h): the engine's own storage, which stays unchanged while the
// collection is held, so they answer as the engine's objects would.
#pragma once

#include "platform/com/interfaced_object.h"
#include "regex_layer/engine_interfaces.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex_interfaces.h"
#include "regex_layer/table_match_objects.h"

namespace VBScriptRegex {

class TMatchCollection : public com::TInterfacedObject<IMatchCollection, IMatchTableSource> {
  public:
    // Queries the engine's reference for its collection interface (EIntfCastError if it has
    // none) and keeps what the query gives; the argument's reference goes on return.
    explicit TMatchCollection(com::ComPtr<com::IDispatch> engineObject);

    std::int32_t GetCount() override;
    com::ComPtr<IMatch> GetItem(std::int32_t index) override;
    std::optional<MatchTable> GetTable() override;

    // The wrapper of the engine's own object for match `index` of `engine`.
    static com::ComPtr<IMatch> ItemFromEngine(const com::ComPtr<VBScript_IMatchCollection2>& engine,
                                              std::int32_t index);

  private:
    // The engine's table, looked up on the first request (none: the engine has no places).
    const std::optional<MatchTable>& Table();

    com::ComPtr<VBScript_IMatchCollection2> engine_;
    std::optional<std::optional<MatchTable>> table_;
    TableMatchRecycler recycler_;
};

class TMatch : public com::TInterfacedObject<IMatch> {
  public:
    explicit TMatch(com::ComPtr<com::IDispatch> engineObject);

    std::u16string GetValue() override;
    std::int32_t GetFirstIndex() override;
    std::int32_t GetLength() override;
    com::ComPtr<ISubMatches> GetSubMatches() override;

  private:
    com::ComPtr<VBScript_IMatch2> engine_;
};

class TSubMatches : public com::TInterfacedObject<ISubMatches> {
  public:
    explicit TSubMatches(com::ComPtr<com::IDispatch> engineObject);

    std::int32_t GetCount() override;
    com::Variant GetItem(std::int32_t index) override;
    std::optional<std::int32_t> FirstIndexOf(std::int32_t index) override;

  private:
    com::ComPtr<VBScript_ISubMatches> engine_;
};

}  // namespace VBScriptRegex
