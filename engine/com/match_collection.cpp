/*
 * Answers for a finished search out of one shared, constant result. Single matches are handed over
 * as new objects that share that result, while the bulk methods lend raw pointers into it and copy
 * nothing. Lent pointers stay good only while this collection, or an object made from it, still
 * holds the result.
 */
#include "engine/com/match_collection.h"

#include <cstddef>

#include "engine/com/call_guard.h"
#include "engine/com/match_object.h"
#include "platform/com/com_ptr.h"

namespace vantello::engine::com_server {

com::HRESULT TMatchCollection::get_Item(std::int32_t index, com::IDispatch** match) {
    if (!match) return com::E_POINTER;
    *match = nullptr;
    // Making the object can throw for lack of memory, hence the guard; the output is already null
    // by then.
    return GuardedCall([&] {
        if (index < 0 || std::size_t(index) >= results_->matches.size())
            return ReportInvalidIndex();
        *match = com::MakeObject<TMatch>(results_, std::size_t(index)).detach();
        return com::S_OK;
    });
}

com::HRESULT TMatchCollection::get_Count(std::int32_t* count) {
    if (!count) return com::E_POINTER;
    // Each match holds at least 8 bytes of offsets: more than INT32_MAX of them cannot exist.
    *count = static_cast<std::int32_t>(results_->matches.size());
    return com::S_OK;
}

com::HRESULT TMatchCollection::GetPlaces(const std::int32_t** offsets, std::int32_t* count,
                                         std::int32_t* groupCount) {
    if (!offsets || !count || !groupCount) return com::E_POINTER;
    // The pointer is to the slots of match 0, so an empty list has to give null with a count of 0.
    // The client must not free it.
    const MatchList& matches = results_->matches;
    *offsets = matches.size() == 0 ? nullptr : matches.slots(0).data();
    *count = static_cast<std::int32_t>(matches.size());
    *groupCount = matches.groupCount();
    return com::S_OK;
}

com::HRESULT TMatchCollection::GetSubject(const char16_t** text, std::int32_t* length) {
    if (!text || !length) return com::E_POINTER;
    *text = results_->subject.data();
    // Execute refuses a subject longer than INT32_MAX units.
    *length = static_cast<std::int32_t>(results_->subject.size());
    return com::S_OK;
}

}  // namespace vantello::engine::com_server
