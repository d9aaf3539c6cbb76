// The outcome of one Execute, shared read-only by the match collection and every match and
// sub-match list made from it: the subject is stored once, the matches as offsets into it.
// Texts of matches and groups are cut from the subject only when a client asks for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/pattern.h"

namespace vantello::engine::com_server {

struct MatchResults {
    std::u16string subject;
    MatchList matches;

    // The text of [start, end) of the subject.
    std::u16string_view Slice(std::int32_t start, std::int32_t end) const {
        return std::u16string_view(subject).substr(static_cast<std::size_t>(start),
                                                   static_cast<std::size_t>(end - start));
    }
};

using SharedMatchResults = std::shared_ptr<const MatchResults>;

}  // namespace vantello::engine::com_server
