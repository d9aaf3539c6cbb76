// The result objects: thin wrappers over the engine's match collection, match and sub-match
// list. Each holds one reference to its engine object and none to the wrapper that made it;
// nothing is cached, every call asks the engine again.
#pragma once

#include "platform/com/interfaced_object.h"
#include "regex_layer/engine_interfaces.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex_interfaces.h"

namespace VBScriptRegex {

class TMatchCollection : public com::TInterfacedObject<IMatchCollection, IMatchTableSource> {
  public:
    // Queries the engine's reference for its collection interface (EIntfCastError if it has
    // none) and keeps what the query gives; the argument's reference goes on return.
    explicit TMatchCollection(com::ComPtr<com::IDispatch> engineObject);

    std::int32_t GetCount() override;
    com::ComPtr<IMatch> GetItem(std::int32_t index) override;
    std::optional<MatchTable> GetTable() override;

  private:
    com::ComPtr<VBScript_IMatchCollection2> engine_;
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
