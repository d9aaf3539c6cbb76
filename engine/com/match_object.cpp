/*
 * Presents one match by reading its start and end offsets from the shared results at a fixed
 * index. Nothing here checks that index: whoever makes the object must pass one below the match
 * count, as the collection's get_Item does. With subject "ab12" and a match at [2, 4), the value
 * is "12", the first index 2 and the length 2.
 */
#include "engine/com/match_object.h"

#include "engine/com/call_guard.h"
#include "engine/com/sub_matches.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"

namespace vantello::engine::com_server {

com::HRESULT TMatch::get_Value(com::BSTR* value) {
    if (!value) return com::E_POINTER;
    *value = nullptr;
    return GuardedCall([&] {
        const MatchList& matches = results_->matches;
        *value = com::Bstr(results_->Slice(matches.start(index_), matches.end(index_))).detach();
        return com::S_OK;
    });
}

com::HRESULT TMatch::get_FirstIndex(std::int32_t* firstIndex) {
    if (!firstIndex) return com::E_POINTER;
    *firstIndex = results_->matches.start(index_);
    return com::S_OK;
}

com::HRESULT TMatch::get_Length(std::int32_t* length) {
    if (!length) return com::E_POINTER;
    *length = results_->matches.end(index_) - results_->matches.start(index_);
    return com::S_OK;
}

com::HRESULT TMatch::get_SubMatches(com::IDispatch** subMatches) {
    if (!subMatches) return com::E_POINTER;
    *subMatches = nullptr;
    // The list gets its own share of the results, so it can outlive this match.
    return GuardedCall([&] {
        *subMatches = com::MakeObject<TSubMatches>(results_, index_).detach();
        return com::S_OK;
    });
}

}  // namespace vantello::engine::com_server
