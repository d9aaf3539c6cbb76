// The RegExp object: four properties and three matching methods. The pattern is compiled the
// first time a matching method needs it and the compiled form is kept until Pattern, IgnoreCase
// or Multiline changes (Global does not take part in compiling). A bad pattern is therefore
// reported by Execute, Test and Replace, never by setting Pattern.
#pragma once

#include <optional>
#include <string>

#include "engine/com/regexp_interfaces.h"
#include "engine/com/server_object.h"
#include "engine/pattern.h"

namespace vantello::engine::com_server {

class TRegExp final : public ServerObject<IRegExp2> {
  public:
    com::HRESULT get_Pattern(com::BSTR* pattern) override;
    com::HRESULT put_Pattern(com::BSTR pattern) override;
    com::HRESULT get_IgnoreCase(com::VARIANT_BOOL* ignoreCase) override;
    com::HRESULT put_IgnoreCase(com::VARIANT_BOOL ignoreCase) override;
    com::HRESULT get_Global(com::VARIANT_BOOL* global) override;
    com::HRESULT put_Global(com::VARIANT_BOOL global) override;
    com::HRESULT get_Multiline(com::VARIANT_BOOL* multiline) override;
    com::HRESULT put_Multiline(com::VARIANT_BOOL multiline) override;
    com::HRESULT Execute(com::BSTR source, com::IDispatch** matches) override;
    com::HRESULT Test(com::BSTR source, com::VARIANT_BOOL* result) override;
    com::HRESULT Replace(com::BSTR source, com::VARIANT replacement, com::BSTR* result) override;

  private:
    // The compiled pattern for the current settings; throws engine::Error for a bad pattern.
    const Pattern& Compiled();
    void SetFlag(unsigned flag, com::VARIANT_BOOL on);
    com::VARIANT_BOOL HasFlag(unsigned flag) const;

    std::u16string pattern_;
    unsigned flags_ = kNone;
    bool global_ = false;
    std::optional<Pattern> compiled_;  // empty until needed, and again after a setting changes
};

}  // namespace vantello::engine::com_server
