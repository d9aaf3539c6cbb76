// Per-thread error information: a server that fails a call describes the failure in an
// IErrorInfo and sets it on the calling thread; the caller takes it right after the call.
#pragma once

#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

namespace com {

struct IErrorInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = Guid("{1CF2B120-547D-101B-8E65-08002B2BD119}");

    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(ULONG* helpContext) = 0;

  protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = Guid("{22F03340-547D-101B-8E65-08002B2BD119}");

    virtual HRESULT SetGUID(const GUID& guid) = 0;
    virtual HRESULT SetSource(const OLECHAR* source) = 0;
    virtual HRESULT SetDescription(const OLECHAR* description) = 0;
    virtual HRESULT SetHelpFile(const OLECHAR* helpFile) = 0;
    virtual HRESULT SetHelpContext(ULONG helpContext) = 0;

  protected:
    ~ICreateErrorInfo() = default;
};

// A new, empty error-information object (it answers both interfaces above).
HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Replaces the calling thread's error information (null clears it). `reserved` must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the thread's error information to the caller and clears it; S_FALSE and null when
// there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// A server's one-line way to fail a call: sets the thread's error info and returns `hr`.
HRESULT ReportError(HRESULT hr, std::u16string_view source, std::u16string_view description);

}  // namespace com
