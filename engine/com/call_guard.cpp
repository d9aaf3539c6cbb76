#include "engine/com/call_guard.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/com/pattern_error_info.h"
#include "platform/com/error_info.h"

namespace vantello::engine::com_server {
namespace {

// The engine's table covers pattern and matching errors; the few numbers that only the COM
// boundary raises are described here.
std::string_view DescriptionOf(int number) {
    if (const std::string_view engineText = ErrorDescription(number); !engineText.empty())
        return engineText;
    switch (number) {
        case kErrInvalidArgument:
            return "Invalid procedure call or argument";
        case kErrTypeMismatch:
            return "Type mismatch";
        default:
            return "Internal error";
    }
}

// Our descriptions are ASCII, so widening unit by unit is exact.
std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

com::HRESULT ReportEngineError(int number, std::size_t patternOffset) {
    const com::HRESULT hr = com::MakeControlError(number);
    try {
        if (patternOffset <= static_cast<std::size_t>(INT32_MAX))
            return ReportPatternError(hr, kErrorSource, Widen(DescriptionOf(number)),
                                      static_cast<std::int32_t>(patternOffset));
        return com::ReportError(hr, kErrorSource, Widen(DescriptionOf(number)));
    } catch (...) {
        return hr;  // no memory even for the error info: the code alone must do
    }
}

com::HRESULT ReportInvalidIndex() {
    try {
        return com::ReportError(com::E_INVALIDARG, kErrorSource,
                                Widen(DescriptionOf(kErrInvalidArgument)));
    } catch (...) {
        return com::E_INVALIDARG;
    }
}

}  // namespace vantello::engine::com_server
