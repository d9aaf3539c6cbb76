// TEarlyBoundObject: a reference-counted object whose interfaces derive from IDispatch but that
// is only ever bound early, through its interface tables. The four late-binding members of
// IDispatch answer E_NOTIMPL; everything else is TInterfacedObject's.
#pragma once

#include <cstdint>

#include "platform/com/interfaced_object.h"

namespace com {

template <class... Itfs>
class TEarlyBoundObject : public TInterfacedObject<Itfs...> {
  public:
    HRESULT GetTypeInfoCount(unsigned*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(unsigned, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, char16_t**, unsigned, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, void*, void*, void*,
                   unsigned*) override {
        return E_NOTIMPL;
    }
};

}  // namespace com
