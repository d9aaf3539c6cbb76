#pragma once
// The places of the last run's one search, kept compactly: the engine's own array of offsets
// (start and end of each match and group) and the subject it searched, lent out by the run's
// match collection, which this object holds alive. The list forms its lines from them, the
// highlights and the clicked line's span read them, an export streams from them; no second
// search and no object per match.
#include <memory>

#include "platform/com/com_ptr.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex_interfaces.h"

class RunPlaces {
  public:
    // The places of `collection`, or null when its engine does not lend them out.
    static std::shared_ptr<const RunPlaces> Of(
        com::ComPtr<VBScriptRegex::IMatchCollection> collection);

    RunPlaces(com::ComPtr<VBScriptRegex::IMatchCollection> collection,
              VBScriptRegex::MatchTable table)
        : collection_(std::move(collection)), table_(table) {}

    const VBScriptRegex::MatchTable& Table() const { return table_; }

  private:
    com::ComPtr<VBScriptRegex::IMatchCollection> collection_;  // owns the table's memory
    VBScriptRegex::MatchTable table_;
};

using SharedRunPlaces = std::shared_ptr<const RunPlaces>;
