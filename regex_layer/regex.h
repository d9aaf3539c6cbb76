// The pattern object and its factory. A pattern object is configured once, at creation, and
// drives one engine regular-expression object; it writes the engine's Global switch itself
// before every matching operation, so no operation depends on the one before it.
//
//   ComPtr<IRegex> regex = Regex::Create(u"\\s(a[a-z]+)", {});
//   ComPtr<IMatchCollection> matches = regex->ExecuteAll(subject);
#pragma once

#include "platform/com/interfaced_object.h"
#include "regex_layer/engine_interfaces.h"
#include "regex_layer/regex_interfaces.h"

namespace VBScriptRegex {

class Regex {
  public:
    Regex() = delete;
    // Creates the engine object (EOleSysError "…, ClassID: {…}" when it cannot be made),
    // gives it the pattern and both option switches, and hands it out as a pattern object.
    // COM must be initialised on the calling thread.
    static com::ComPtr<IRegex> Create(std::u16string_view pattern, TRegexOptions options);
};

class TRegex : public com::TInterfacedObject<IRegex> {
  public:
    explicit TRegex(com::ComPtr<VBScript_IRegExp2> engine) : engine_(std::move(engine)) {}

    std::u16string GetPattern() override;
    bool GetIgnoreCase() override;
    bool GetMultiline() override;
    bool Test(std::u16string_view source) override;
    com::ComPtr<IMatchCollection> Execute(std::u16string_view source) override;
    com::ComPtr<IMatchCollection> ExecuteAll(std::u16string_view source) override;
    std::u16string Replace(std::u16string_view source, std::u16string_view replacement) override;
    std::u16string ReplaceAll(std::u16string_view source, std::u16string_view replacement) override;

  private:
    com::ComPtr<IMatchCollection> Search(std::u16string_view source, bool global);
    std::u16string Substitute(std::u16string_view source, std::u16string_view replacement,
                              bool global);
    void WriteGlobal(bool global);

    com::ComPtr<VBScript_IRegExp2> engine_;
};

}  // namespace VBScriptRegex
