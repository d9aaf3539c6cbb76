/*
 * Keeps one error description per thread and passes it from a failing call to its caller.
 * ReportError builds an object, fills it through ICreateErrorInfo and stores its IErrorInfo side
 * in the thread's slot. GetErrorInfo then empties that slot, so a second fetch finds nothing until
 * another description is set.
 */
#include "platform/com/error_info.h"

#include <new>
#include <string>

#include "platform/com/interfaced_object.h"

namespace com {
namespace {

class TErrorInfo final : public TInterfacedObject<IErrorInfo, ICreateErrorInfo> {
  public:
    HRESULT GetGUID(GUID* guid) override {
        if (!guid) return E_POINTER;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return CopyOut(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return CopyOut(description_, out); }
    HRESULT GetHelpFile(BSTR* out) override { return CopyOut(helpFile_, out); }
    HRESULT GetHelpContext(ULONG* out) override {
        if (!out) return E_POINTER;
        *out = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(const GUID& guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(const OLECHAR* text) override { return Assign(source_, text); }
    HRESULT SetDescription(const OLECHAR* text) override { return Assign(description_, text); }
    HRESULT SetHelpFile(const OLECHAR* text) override { return Assign(helpFile_, text); }
    HRESULT SetHelpContext(ULONG context) override {
        helpContext_ = context;
        return S_OK;
    }

  private:
    // The caller owns the new string and frees it with SysFreeString. An empty text still gives a
    // non-null string, so null here means the allocation failed.
    static HRESULT CopyOut(const std::u16string& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Null text is stored as empty. The function-level catch turns a failed allocation into a
    // status code.
    static HRESULT Assign(std::u16string& field, const OLECHAR* text) try {
        field = text ? text : u"";
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    GUID guid_{};
    std::u16string source_, description_, helpFile_;
    ULONG helpContext_ = 0;
};

// Released when the thread ends, like the platform's per-thread record.
thread_local ComPtr<IErrorInfo> threadErrorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created) try {
    if (!created) return E_POINTER;
    *created = MakeObject<TErrorInfo>().as<ICreateErrorInfo>().detach();
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
    if (reserved != 0) return E_INVALIDARG;
    threadErrorInfo = ComPtr<IErrorInfo>(info);
    return S_OK;
}

// Detaching moves the slot's own reference to the caller, who must release it.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
    if (reserved != 0) return E_INVALIDARG;
    if (!info) return E_POINTER;
    *info = threadErrorInfo.detach();
    return *info ? S_OK : S_FALSE;
}

HRESULT ReportError(HRESULT hr, std::u16string_view source, std::u16string_view description) {
    ComPtr<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(created.put()))) return hr;
    // The setters read up to a NUL, which a string_view need not have, so these copies supply one.
    // Text after an embedded NUL is dropped.
    const std::u16string sourceText(source), descriptionText(description);
    created->SetSource(sourceText.c_str());
    created->SetDescription(descriptionText.c_str());
    // The temporary from try_as lives until this statement ends, by which time the slot holds its
    // own reference.
    SetErrorInfo(0, created.try_as<IErrorInfo>().get());
    return hr;
}

}  // namespace com
