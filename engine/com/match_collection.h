// The matches of one Execute. It owns (with the matches made from it) the shared results; each
// get_Item makes a new small match object on them. It also lends the results out whole
// (IMatchPlaces), for clients that read millions of places without an object each.
#pragma once

#include "engine/com/match_results.h"
#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"

namespace vantello::engine::com_server {

class TMatchCollection final : public ServerObject<IMatchCollection2, IMatchPlaces> {
  public:
    explicit TMatchCollection(SharedMatchResults results) : results_(std::move(results)) {}

    com::HRESULT get_Item(std::int32_t index, com::IDispatch** match) override;
    com::HRESULT get_Count(std::int32_t* count) override;
    com::HRESULT GetPlaces(const std::int32_t** offsets, std::int32_t* count,
                           std::int32_t* groupCount) override;
    com::HRESULT GetSubject(const char16_t** text, std::int32_t* length) override;

  private:
    SharedMatchResults results_;
};

}  // namespace vantello::engine::com_server
