// The error info of a matching call that failed on a fault in the pattern: what
// com::ReportError sets (source and description), and besides it IPatternErrorInfo, which
// tells the client where in the pattern the fault is.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/hresult.h"

namespace vantello::engine::com_server {

// Sets that error info on the calling thread and returns `hr`.
com::HRESULT ReportPatternError(com::HRESULT hr, std::u16string_view source,
                                std::u16string_view description, std::int32_t offset);

}  // namespace vantello::engine::com_server
