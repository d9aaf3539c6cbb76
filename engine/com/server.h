// The engine's COM server: registers the RegExp class {3F4DACA4-160D-11D2-A8E9-00104B365C9F} in
// the runtime's class table. The program keeps the returned registration for as long as it
// creates engine objects (objects already made outlive it).
#pragma once

#include <memory>

#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"
#include "platform/com/runtime.h"

namespace vantello::engine::com_server {

// The class factory: refuses aggregation, makes one RegExp object and answers `riid` on it
// (IUnknown, IDispatch or IRegExp2; anything else E_NOINTERFACE).
com::HRESULT CreateRegExp(com::IUnknown* outer, const com::IID& riid, void** object);

std::unique_ptr<com::ClassRegistration> RegisterRegExpClass();

}  // namespace vantello::engine::com_server
