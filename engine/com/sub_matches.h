// The sub-match list of one match: one item per capturing group of the pattern, the group's text
// as VT_BSTR, or VT_EMPTY when the group took no part in the match. It also answers
// ISubMatchPlaces, which gives each group's offset in the subject.
#pragma once

#include <cstddef>

#include "engine/com/match_results.h"
#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"

namespace vantello::engine::com_server {

class TSubMatches final : public ServerObject<ISubMatches, ISubMatchPlaces> {
  public:
    TSubMatches(SharedMatchResults results, std::size_t matchIndex)
        : results_(std::move(results)), matchIndex_(matchIndex) {}

    com::HRESULT get_Item(std::int32_t index, com::VARIANT* value) override;
    com::HRESULT get_Count(std::int32_t* count) override;
    com::HRESULT get_FirstIndex(std::int32_t index, std::int32_t* firstIndex) override;

  private:
    SharedMatchResults results_;
    std::size_t matchIndex_;
};

}  // namespace vantello::engine::com_server
