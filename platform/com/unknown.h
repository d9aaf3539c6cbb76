// The two root interfaces of our COM-style runtime. Their slot order is the standard one,
// so members of derived interfaces sit at the same table positions as on Windows:
// IUnknown = QueryInterface, AddRef, Release; IDispatch adds GetTypeInfoCount, GetTypeInfo,
// GetIDsOfNames, Invoke (slots 3..6); a dual interface's own members start at slot 7.
//
// Every interface type declares its identifier as `static constexpr IID iid`, and names the
// interface it derives from as `using Base = ...` (IUnknown has none), which lets the shared
// QueryInterface of TInterfacedObject answer for the whole chain.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace com {

using ULONG = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;

struct IUnknown {
    static constexpr IID iid = Guid("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(const IID& riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;  // objects go away through Release, never through delete
};

// Late binding is not used by the system: the type information and dispatch arguments are
// left opaque, and our servers answer these four members with E_NOTIMPL.
struct IDispatch : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = Guid("{00020400-0000-0000-C000-000000000046}");

    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID locale, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned count, LCID locale,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, const IID& riid, LCID locale, std::uint16_t flags,
                           void* params, void* result, void* exceptionInfo, unsigned* argError) = 0;

  protected:
    ~IDispatch() = default;
};

}  // namespace com
