/*
 * Wraps the engine's result objects, turning each failed status into an exception through
 * OleCheck. A match comes by one of two paths: from the table of places when the engine lends one
 * and the index lies inside it, otherwise from the engine's own object, wrapped anew. The table is
 * looked up once per collection and points into storage that the engine object owns, so engine_
 * has to be held for as long as the table is read.
 */
#include "regex_layer/match_objects.h"

#include "platform/com/ole_check.h"

namespace VBScriptRegex {

using com::ComPtr;
using com::OleCheck;

TMatchCollection::TMatchCollection(ComPtr<com::IDispatch> engineObject)
    : engine_(engineObject.as<VBScript_IMatchCollection2>()) {}

std::int32_t TMatchCollection::GetCount() {
    std::int32_t count = 0;
    OleCheck(engine_->get_Count(&count), "IMatchCollection2::Count");
    return count;
}

// Static and given the engine collection, so that the table-backed objects, which hold that
// collection and not this wrapper, can fall back on the engine's object too.
ComPtr<IMatch> TMatchCollection::ItemFromEngine(const ComPtr<VBScript_IMatchCollection2>& engine,
                                                std::int32_t index) {
    ComPtr<com::IDispatch> item;
    OleCheck(engine->get_Item(index, item.put()), "IMatchCollection2::Item");
    return com::MakeObject<TMatch>(std::move(item));
}

// An index the table holds is answered from it; any other goes to the engine, which fails it.
ComPtr<IMatch> TMatchCollection::GetItem(std::int32_t index) {
    const std::optional<MatchTable>& table = Table();
    if (table && index >= 0 && index < table->count)
        return recycler_.MatchAt(engine_, *table, index);
    return ItemFromEngine(engine_, index);
}

const std::optional<MatchTable>& TMatchCollection::Table() {
    // The outer optional tells whether the lookup was made, the inner one whether the engine has
    // places. A "none" is therefore remembered as well, while a lookup that throws leaves table_
    // unset and is tried again on the next request.
    if (!table_) table_ = GetTable();
    return *table_;
}

std::optional<MatchTable> TMatchCollection::GetTable() {
    const auto places = engine_.try_as<VBScript_IMatchPlaces>();
    if (!places) return std::nullopt;
    MatchTable table;
    OleCheck(places->GetPlaces(&table.offsets, &table.count, &table.groupCount),
             "IMatchPlaces::GetPlaces");
    const char16_t* text = nullptr;
    std::int32_t length = 0;
    OleCheck(places->GetSubject(&text, &length), "IMatchPlaces::GetSubject");
    // The view takes the length the engine reports, so a null character inside the subject does
    // not cut it short; no text is copied.
    table.subject = std::u16string_view(text, static_cast<std::size_t>(length));
    return table;
}

TMatch::TMatch(ComPtr<com::IDispatch> engineObject)
    : engine_(engineObject.as<VBScript_IMatch2>()) {}

std::u16string TMatch::GetValue() {
    com::Bstr value;
    OleCheck(engine_->get_Value(value.put()), "IMatch2::Value");
    // Copied out because the view ends with the local Bstr.
    return std::u16string(value.view());
}

std::int32_t TMatch::GetFirstIndex() {
    std::int32_t firstIndex = 0;
    OleCheck(engine_->get_FirstIndex(&firstIndex), "IMatch2::FirstIndex");
    return firstIndex;
}

std::int32_t TMatch::GetLength() {
    std::int32_t length = 0;
    OleCheck(engine_->get_Length(&length), "IMatch2::Length");
    return length;
}

ComPtr<ISubMatches> TMatch::GetSubMatches() {
    ComPtr<com::IDispatch> subMatches;
    OleCheck(engine_->get_SubMatches(subMatches.put()), "IMatch2::SubMatches");
    return com::MakeObject<TSubMatches>(std::move(subMatches));
}

TSubMatches::TSubMatches(ComPtr<com::IDispatch> engineObject)
    : engine_(engineObject.as<VBScript_ISubMatches>()) {}

std::int32_t TSubMatches::GetCount() {
    std::int32_t count = 0;
    OleCheck(engine_->get_Count(&count), "ISubMatches::Count");
    return count;
}

com::Variant TSubMatches::GetItem(std::int32_t index) {
    com::Variant value;
    OleCheck(engine_->get_Item(index, value.put()), "ISubMatches::Item");
    return value;
}

std::optional<std::int32_t> TSubMatches::FirstIndexOf(std::int32_t index) {
    const auto places = engine_.try_as<VBScript_ISubMatchPlaces>();
    // No value means the engine cannot tell places at all, which differs from -1, a group that
    // took no part.
    if (!places) return std::nullopt;
    std::int32_t firstIndex = -1;
    OleCheck(places->get_FirstIndex(index, &firstIndex), "ISubMatchPlaces::FirstIndex");
    return firstIndex;
}

}  // namespace VBScriptRegex
