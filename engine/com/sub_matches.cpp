/*
 * Answers group queries from the start and end offsets that the shared results hold for
 * matchIndex_; a group's string is built only when get_Item asks for it. Out-parameters are set
 * before the index check, so a bad index leaves Empty or -1.
 */
#include "engine/com/sub_matches.h"

#include "engine/com/call_guard.h"
#include "platform/com/bstr.h"

namespace vantello::engine::com_server {

com::HRESULT TSubMatches::get_Item(std::int32_t index, com::VARIANT* value) {
    if (!value) return com::E_POINTER;
    com::VariantInit(value);
    return GuardedCall([&] {
        if (index < 0 || index >= results_->matches.groupCount()) return ReportInvalidIndex();
        const auto slots = results_->matches.slots(matchIndex_);
        // Slots are start/end pairs, and the first pair belongs to no group: index 0 reads slots 2
        // and 3.
        const std::int32_t start = slots[2 * std::size_t(index) + 2];
        const std::int32_t end = slots[2 * std::size_t(index) + 3];
        if (start < 0) return com::S_OK;  // the group took no part: Empty
        value->bstrVal = com::Bstr(results_->Slice(start, end)).detach();
        // Set last, so that if building the string throws, the VARIANT is still Empty.
        value->vt = com::VT_BSTR;
        return com::S_OK;
    });
}

com::HRESULT TSubMatches::get_Count(std::int32_t* count) {
    if (!count) return com::E_POINTER;
    *count = results_->matches.groupCount();
    return com::S_OK;
}

com::HRESULT TSubMatches::get_FirstIndex(std::int32_t index, std::int32_t* firstIndex) {
    if (!firstIndex) return com::E_POINTER;
    *firstIndex = -1;
    return GuardedCall([&] {
        if (index < 0 || index >= results_->matches.groupCount()) return ReportInvalidIndex();
        const std::int32_t start = results_->matches.slots(matchIndex_)[2 * std::size_t(index) + 2];
        *firstIndex = start < 0 ? -1 : start;  // a negative start: the group took no part
        return com::S_OK;
    });
}

}  // namespace vantello::engine::com_server
