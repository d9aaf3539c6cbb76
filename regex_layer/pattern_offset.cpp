/*
 * Takes the thread's error info, asks it for the offset and puts it back.
 */
#include "regex_layer/pattern_offset.h"

#include "platform/com/error_info.h"
#include "platform/typelib/vbscript_regexp.h"

namespace VBScriptRegex {

std::optional<std::int32_t> PatternOffsetOfFailure(com::HRESULT hr) {
    if (com::SUCCEEDED(hr)) return std::nullopt;
    com::ComPtr<com::IErrorInfo> info;
    // GetErrorInfo removes the object from the thread and answers S_FALSE when there was none, so
    // this early return has nothing to restore.
    if (com::GetErrorInfo(0, info.put()) != com::S_OK || !info) return std::nullopt;
    std::optional<std::int32_t> offset;
    if (const auto fault = info.try_as<vbscript::IPatternErrorInfo>()) {
        // A negative offset counts as not given.
        std::int32_t value = -1;
        if (com::SUCCEEDED(fault->get_PatternOffset(&value)) && value >= 0) offset = value;
    }
    com::SetErrorInfo(0, info.get());  // for the status check that reads it next
    return offset;
}

}  // namespace VBScriptRegex
