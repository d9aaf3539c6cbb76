// The matches of one Execute. It owns (with the matches made from it) the shared results; each
// get_Item makes a new small match object on them.
#pragma once

#include "engine/com/match_results.h"
#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"

namespace vantello::engine::com_server {

class TMatchCollection final : public ServerObject<IMatchCollection2> {
  public:
    explicit TMatchCollection(SharedMatchResults results) : results_(std::move(results)) {}

    com::HRESULT get_Item(std::int32_t index, com::IDispatch** match) override;
    com::HRESULT get_Count(std::int32_t* count) override;

  private:
    SharedMatchResults results_;
};

}  // namespace vantello::engine::com_server
