/*
 * Creates and drives one engine object for each pattern. The five matching operations come down to
 * Test, Search and Substitute, which share one sequence: write Global, copy the source into a
 * BSTR, call the engine, read the pattern offset, then check the status. That sequence runs inside
 * TranslateEngineFailures, so engine failures leave as ERegexException, whereas creation and the
 * property getters let the platform's own exception through. Global is state of the shared engine
 * object, so overlapping operations on one pattern object would disturb each other.
 */
#include "regex_layer/regex.h"

#include "platform/com/ole_check.h"
#include "platform/com/runtime.h"
#include "regex_layer/match_objects.h"
#include "regex_layer/pattern_offset.h"
#include "regex_layer/regex_exception.h"

namespace VBScriptRegex {

using com::Bstr;
using com::ComPtr;
using com::OleCheck;

namespace {
// Automation's true is -1 (all bits set), not 1, so a plain bool conversion would not give
// VARIANT_TRUE.
constexpr VARIANT_BOOL ToVariantBool(bool value) {
    return value ? com::VARIANT_TRUE : com::VARIANT_FALSE;
}
}  // namespace

ComPtr<IRegex> Regex::Create(std::u16string_view pattern, TRegexOptions options) {
    // The temporaries below release their references on every path, failures included.
    const ComPtr<com::IUnknown> created = com::CreateComObject(CLASS_VBScript_RegExp);
    const ComPtr<VBScript_IRegExp2> engine = created.as<VBScript_IRegExp2>();
    const Bstr patternText(pattern);
    OleCheck(engine->put_Pattern(patternText.get()), "IRegExp2::Pattern");
    OleCheck(engine->put_IgnoreCase(ToVariantBool(options.Contains(roIgnoreCase))),
             "IRegExp2::IgnoreCase");
    OleCheck(engine->put_Multiline(ToVariantBool(options.Contains(roMultiline))),
             "IRegExp2::Multiline");
    // Global is left unset here, since every matching operation writes it before calling the
    // engine.
    return com::MakeObject<TRegex>(engine);
}

std::u16string TRegex::GetPattern() {
    Bstr pattern;
    OleCheck(engine_->get_Pattern(pattern.put()), "IRegExp2::Pattern");
    return std::u16string(pattern.view());
}

bool TRegex::GetIgnoreCase() {
    VARIANT_BOOL value = com::VARIANT_FALSE;
    OleCheck(engine_->get_IgnoreCase(&value), "IRegExp2::IgnoreCase");
    // Any nonzero value counts as true, not just VARIANT_TRUE.
    return value != 0;
}

bool TRegex::GetMultiline() {
    VARIANT_BOOL value = com::VARIANT_FALSE;
    OleCheck(engine_->get_Multiline(&value), "IRegExp2::Multiline");
    return value != 0;
}

// Called inside the guarded bodies, so a failure here is translated as well, with no pattern
// offset because none has been read yet.
void TRegex::WriteGlobal(bool global) {
    OleCheck(engine_->put_Global(ToVariantBool(global)), "IRegExp2::Global");
}

bool TRegex::Test(std::u16string_view source) {
    // Lives outside the body because the guard reads it by reference after the body has been
    // unwound.
    std::optional<std::int32_t> patternOffset;
    return TranslateEngineFailures(
        [&] {
            WriteGlobal(false);
            const Bstr sourceText(source);
            VARIANT_BOOL found = com::VARIANT_FALSE;
            const HRESULT hr = engine_->Test(sourceText.get(), &found);
            // Has to stand between the engine call and OleCheck: the check throws on failure and
            // reads the same error info, and another COM call in between could replace that info.
            patternOffset = PatternOffsetOfFailure(hr);
            OleCheck(hr, "IRegExp2::Test");
            return found != 0;
        },
        patternOffset);
}

ComPtr<IMatchCollection> TRegex::Search(std::u16string_view source, bool global) {
    std::optional<std::int32_t> patternOffset;
    return TranslateEngineFailures(
        [&]() -> ComPtr<IMatchCollection> {
            WriteGlobal(global);
            const Bstr sourceText(source);
            ComPtr<com::IDispatch> matches;
            const HRESULT hr = engine_->Execute(sourceText.get(), matches.put());
            patternOffset = PatternOffsetOfFailure(hr);
            OleCheck(hr, "IRegExp2::Execute");
            // The constructor queries for the collection interface; if that fails, the
            // EIntfCastError passes the guard untranslated.
            return com::MakeObject<TMatchCollection>(std::move(matches));
        },
        patternOffset);
}

ComPtr<IMatchCollection> TRegex::Execute(std::u16string_view source) {
    // With Global off the engine stops at the first match, so the collection holds one match or
    // none.
    return Search(source, false);
}

ComPtr<IMatchCollection> TRegex::ExecuteAll(std::u16string_view source) {
    return Search(source, true);
}

std::u16string TRegex::Substitute(std::u16string_view source, std::u16string_view replacement,
                                  bool global) {
    std::optional<std::int32_t> patternOffset;
    return TranslateEngineFailures(
        [&] {
            WriteGlobal(global);
            const Bstr sourceText(source);
            // A VT_BSTR holding a copy of the replacement, also when it is empty.
            const com::Variant replacementValue(replacement);
            Bstr result;
            const HRESULT hr =
                engine_->Replace(sourceText.get(), replacementValue.raw(), result.put());
            patternOffset = PatternOffsetOfFailure(hr);
            OleCheck(hr, "IRegExp2::Replace");
            // The text is copied before the local Bstr that owns it goes away.
            return std::u16string(result.view());
        },
        patternOffset);
}

std::u16string TRegex::Replace(std::u16string_view source, std::u16string_view replacement) {
    // Replaces the first match only; without a match the engine gives the source back unchanged.
    return Substitute(source, replacement, false);
}

std::u16string TRegex::ReplaceAll(std::u16string_view source, std::u16string_view replacement) {
    return Substitute(source, replacement, true);
}

}  // namespace VBScriptRegex
