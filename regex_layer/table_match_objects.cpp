#include "regex_layer/table_match_objects.h"

#include <new>

#include "platform/com/bstr.h"
#include "regex_layer/match_objects.h"

namespace VBScriptRegex {
namespace {

// The engine's own object for match `index` (its errors are the ones to give).
com::ComPtr<IMatch> EngineMatch(const com::ComPtr<VBScript_IMatchCollection2>& owner,
                                std::int32_t index) {
    return TMatchCollection::ItemFromEngine(owner, index);
}

// `spare` when nobody but its keeper holds it (pointed at `index` then), else a new object that
// becomes the spare; the old one stays with whoever holds it.
template <class Object>
com::ComPtr<Object>& Recycle(com::ComPtr<Object>& spare,
                             const com::ComPtr<VBScript_IMatchCollection2>& owner,
                             const MatchTable& table, std::int32_t index) {
    if (spare && spare->RefCount() == 1)
        spare->MoveTo(index);
    else
        spare = com::MakeObject<Object>(owner, table, index);
    return spare;
}

}  // namespace

com::ComPtr<IMatch> TableMatchRecycler::MatchAt(
    const com::ComPtr<VBScript_IMatchCollection2>& owner, const MatchTable& table,
    std::int32_t index) {
    return com::ComPtr<IMatch>(Recycle(spare_, owner, table, index).get());
}

std::u16string TTableMatch::GetValue() {
    try {
        return std::u16string(table_.Text(table_.Start(index_), table_.End(index_)));
    } catch (const std::bad_alloc&) {
        return EngineMatch(owner_, index_)->GetValue();
    }
}

std::int32_t TTableMatch::GetFirstIndex() {
    return table_.Start(index_);
}

std::int32_t TTableMatch::GetLength() {
    return table_.End(index_) - table_.Start(index_);
}

com::ComPtr<ISubMatches> TTableMatch::GetSubMatches() {
    return com::ComPtr<ISubMatches>(Recycle(spareSubMatches_, owner_, table_, index_).get());
}

std::int32_t TTableSubMatches::GetCount() {
    return table_.groupCount;
}

com::ComPtr<ISubMatches> TTableSubMatches::FromEngine() {
    return EngineMatch(owner_, matchIndex_)->GetSubMatches();
}

com::Variant TTableSubMatches::GetItem(std::int32_t index) {
    if (index < 0 || index >= table_.groupCount) return FromEngine()->GetItem(index);
    const std::int32_t start = table_.GroupStart(matchIndex_, index);
    if (start < 0) return com::Variant();  // the group took no part: Empty
    try {
        return com::Variant(table_.Text(start, table_.GroupEnd(matchIndex_, index)));
    } catch (const std::bad_alloc&) {
        return FromEngine()->GetItem(index);
    }
}

std::optional<std::int32_t> TTableSubMatches::FirstIndexOf(std::int32_t index) {
    if (index < 0 || index >= table_.groupCount) return FromEngine()->FirstIndexOf(index);
    const std::int32_t start = table_.GroupStart(matchIndex_, index);
    return start < 0 ? -1 : start;
}

}  // namespace VBScriptRegex
