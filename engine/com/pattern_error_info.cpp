/*
 * Builds an error object that carries a pattern offset besides the usual texts, and sets it as the
 * thread's current error. A client reaches the offset by asking that error object for its second
 * interface.
 */
#include "engine/com/pattern_error_info.h"

#include <string>

#include "platform/com/error_info.h"
#include "platform/com/interfaced_object.h"
#include "platform/typelib/vbscript_regexp.h"

namespace vantello::engine::com_server {
namespace {

class TPatternErrorInfo final
    : public com::TInterfacedObject<com::IErrorInfo, vbscript::IPatternErrorInfo> {
  public:
    // The texts are copied into the object, since it is read after the failed call has returned
    // and the views passed in may be gone.
    TPatternErrorInfo(std::u16string_view source, std::u16string_view description,
                      std::int32_t offset)
        : source_(source), description_(description), offset_(offset) {}

    com::HRESULT GetGUID(com::GUID* guid) override {
        if (!guid) return com::E_POINTER;
        *guid = com::GUID{};
        return com::S_OK;
    }
    com::HRESULT GetSource(com::BSTR* out) override { return CopyOut(source_, out); }
    com::HRESULT GetDescription(com::BSTR* out) override { return CopyOut(description_, out); }
    com::HRESULT GetHelpFile(com::BSTR* out) override { return CopyOut(u"", out); }
    com::HRESULT GetHelpContext(com::ULONG* out) override {
        if (!out) return com::E_POINTER;
        *out = 0;
        return com::S_OK;
    }
    com::HRESULT get_PatternOffset(std::int32_t* offset) override {
        if (!offset) return com::E_POINTER;
        *offset = offset_;
        return com::S_OK;
    }

  private:
    // Each call allocates a new BSTR, which the client must free. An empty text still gives a
    // non-null BSTR, so null here can only mean that the allocation failed.
    static com::HRESULT CopyOut(std::u16string_view text, com::BSTR* out) {
        if (!out) return com::E_POINTER;
        *out = com::SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        return *out ? com::S_OK : com::E_OUTOFMEMORY;
    }

    std::u16string source_, description_;
    std::int32_t offset_;
};

}  // namespace

// Making the object can throw, in which case the error info is not set; ReportEngineError catches
// that and returns the code alone.
com::HRESULT ReportPatternError(com::HRESULT hr, std::u16string_view source,
                                std::u16string_view description, std::int32_t offset) {
    const com::ComPtr<com::IErrorInfo> info =
        com::MakeObject<TPatternErrorInfo>(source, description, offset).as<com::IErrorInfo>();
    // SetErrorInfo takes its own reference, so the object survives the release of info on return.
    com::SetErrorInfo(0, info.get());
    return hr;
}

}  // namespace vantello::engine::com_server
