/*
 * Creates RegExp objects for the class table, which calls CreateRegExp through the function
 * pointer registered here.
 */
#include "engine/com/server.h"

#include <new>

#include "engine/com/regexp_object.h"
#include "platform/com/com_ptr.h"

namespace vantello::engine::com_server {

com::HRESULT CreateRegExp(com::IUnknown* outer, const com::IID& riid, void** object) {
    if (!object) return com::E_POINTER;
    *object = nullptr;
    if (outer) return com::CLASS_E_NOAGGREGATION;
    try {
        const com::ComPtr<TRegExp> regExp = com::MakeObject<TRegExp>();
        // The new object has one reference, a successful query adds the client's, and the ComPtr
        // then drops the first. If the query fails, that release destroys the object.
        return regExp->QueryInterface(riid, object);  // the ComPtr's release balances it
    } catch (const std::bad_alloc&) {
        return com::E_OUTOFMEMORY;
    }
}

std::unique_ptr<com::ClassRegistration> RegisterRegExpClass() {
    return std::make_unique<com::ClassRegistration>(kRegExpClassId, &CreateRegExp);
}

}  // namespace vantello::engine::com_server
