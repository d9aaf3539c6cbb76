// One match of an Execute: a small view (shared results + the match's index). Its value and its
// sub-match list are made when asked for.
#pragma once

#include <cstddef>

#include "engine/com/match_results.h"
#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"

namespace vantello::engine::com_server {

class TMatch final : public ServerObject<IMatch2> {
  public:
    TMatch(SharedMatchResults results, std::size_t index)
        : results_(std::move(results)), index_(index) {}

    com::HRESULT get_Value(com::BSTR* value) override;
    com::HRESULT get_FirstIndex(std::int32_t* firstIndex) override;
    com::HRESULT get_Length(std::int32_t* length) override;
    com::HRESULT get_SubMatches(com::IDispatch** subMatches) override;

  private:
    SharedMatchResults results_;
    std::size_t index_;
};

}  // namespace vantello::engine::com_server
