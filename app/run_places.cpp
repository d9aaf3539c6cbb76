/*
 * Turns a run's match collection into shared, read-only places, or null when the collection, its
 * table interface or the table is absent.
 */
#include "app/run_places.h"

std::shared_ptr<const RunPlaces> RunPlaces::Of(
    com::ComPtr<VBScriptRegex::IMatchCollection> collection) {
    if (!collection) return nullptr;
    const auto source = collection.try_as<VBScriptRegex::IMatchTableSource>();
    if (!source) return nullptr;
    const std::optional<VBScriptRegex::MatchTable> table = source->GetTable();
    if (!table) return nullptr;
    return std::make_shared<const RunPlaces>(std::move(collection), *table);
}
