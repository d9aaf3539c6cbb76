#include "tools/match/shown_message.h"

#include <new>

#include "platform/com/exceptions.h"

namespace vantello::tools {

std::string AsShown(std::string_view message) {
    std::string shown(message);
    // UTF-8: a non-ASCII last character ends in a byte >= 0x80, above "." like its code.
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
    return shown;
}

std::string MessageOf(const std::exception& error) {
    if (const auto* platform = dynamic_cast<const com::Exception*>(&error))
        return platform->Message();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of Memory";
    return error.what();
}

}  // namespace vantello::tools
