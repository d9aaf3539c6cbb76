/*
 * Keeps the settings of a regular expression and runs searches with them. The setters only store
 * values and, when a value that affects compiling really changes, drop the compiled form; the
 * matching methods all go through Compiled, which builds it again when absent. Bodies that may
 * throw run in GuardedCall, and outputs are cleared before it so that a failed call leaves them
 * null or false.
 */
#include "engine/com/regexp_object.h"

#include <memory>
#include <utility>

#include "engine/com/call_guard.h"
#include "engine/com/match_collection.h"
#include "engine/com/match_results.h"
#include "engine/com/replacement_text.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"

namespace vantello::engine::com_server {
namespace {

// VARIANT_TRUE is -1, not 1, so a plain cast from bool would give the wrong value.
com::VARIANT_BOOL ToVariantBool(bool value) {
    return value ? com::VARIANT_TRUE : com::VARIANT_FALSE;
}

}  // namespace

// If Compile throws, compiled_ stays empty, so each later call tries again and reports the same
// fault. The reference returned is good until a setter resets compiled_.
const Pattern& TRegExp::Compiled() {
    if (!compiled_) compiled_.emplace(Pattern::Compile(pattern_, flags_));
    return *compiled_;
}

// Any non-zero value turns the flag on. Setting a flag to the state it already has returns early
// and saves a recompile.
void TRegExp::SetFlag(unsigned flag, com::VARIANT_BOOL on) {
    const unsigned updated = on ? (flags_ | flag) : (flags_ & ~flag);
    if (updated == flags_) return;
    flags_ = updated;
    compiled_.reset();
}

com::VARIANT_BOOL TRegExp::HasFlag(unsigned flag) const {
    return ToVariantBool(flags_ & flag);
}

com::HRESULT TRegExp::get_Pattern(com::BSTR* pattern) {
    if (!pattern) return com::E_POINTER;
    *pattern = nullptr;
    return GuardedCall([&] {
        *pattern = com::Bstr(pattern_).detach();
        return com::S_OK;
    });
}

com::HRESULT TRegExp::put_Pattern(com::BSTR pattern) {
    return GuardedCall([&] {
        const std::u16string_view text = com::BstrView(pattern);
        if (text == pattern_) return com::S_OK;  // keep the compiled form
        // If this assignment runs out of memory, the old text and its compiled form both remain
        // and still agree, because the reset comes after it.
        pattern_.assign(text);
        compiled_.reset();
        return com::S_OK;
    });
}

com::HRESULT TRegExp::get_IgnoreCase(com::VARIANT_BOOL* ignoreCase) {
    if (!ignoreCase) return com::E_POINTER;
    *ignoreCase = HasFlag(kIgnoreCase);
    return com::S_OK;
}

com::HRESULT TRegExp::put_IgnoreCase(com::VARIANT_BOOL ignoreCase) {
    SetFlag(kIgnoreCase, ignoreCase);
    return com::S_OK;
}

com::HRESULT TRegExp::get_Global(com::VARIANT_BOOL* global) {
    if (!global) return com::E_POINTER;
    *global = ToVariantBool(global_);
    return com::S_OK;
}

com::HRESULT TRegExp::put_Global(com::VARIANT_BOOL global) {
    // Global is passed to each search as an argument, so compiled_ stays valid here.
    global_ = global != com::VARIANT_FALSE;
    return com::S_OK;
}

com::HRESULT TRegExp::get_Multiline(com::VARIANT_BOOL* multiline) {
    if (!multiline) return com::E_POINTER;
    *multiline = HasFlag(kMultiline);
    return com::S_OK;
}

com::HRESULT TRegExp::put_Multiline(com::VARIANT_BOOL multiline) {
    SetFlag(kMultiline, multiline);
    return com::S_OK;
}

com::HRESULT TRegExp::Execute(com::BSTR source, com::IDispatch** matches) {
    if (!matches) return com::E_POINTER;
    *matches = nullptr;
    return GuardedCall([&] {
        // Compiling comes first, so a bad pattern fails before the subject is copied.
        const Pattern& regex = Compiled();
        auto results = std::make_shared<MatchResults>();
        results->subject.assign(com::BstrView(source));
        // The search runs on the stored copy, not on the caller's BSTR, which may be freed after
        // the call while the matches still need their text.
        results->matches = regex.FindAll(results->subject, global_);
        *matches = com::MakeObject<TMatchCollection>(std::move(results)).detach();
        return com::S_OK;
    });
}

com::HRESULT TRegExp::Test(com::BSTR source, com::VARIANT_BOOL* result) {
    if (!result) return com::E_POINTER;
    *result = com::VARIANT_FALSE;
    // Nothing outlives this call, so the caller's text is searched in place, and Global plays no
    // part.
    return GuardedCall([&] {
        *result = ToVariantBool(Compiled().Test(com::BstrView(source)));
        return com::S_OK;
    });
}

com::HRESULT TRegExp::Replace(com::BSTR source, com::VARIANT replacement, com::BSTR* result) {
    if (!result) return com::E_POINTER;
    *result = nullptr;
    return GuardedCall([&] {
        // The replacement's kind is checked before the pattern, as a bad argument is the
        // caller's fault whatever the pattern.
        const std::u16string replacementText = ReplacementText(replacement);
        const std::u16string replaced =
            Compiled().Replace(com::BstrView(source), replacementText, global_);
        *result = com::Bstr(replaced).detach();
        return com::S_OK;
    });
}

}  // namespace vantello::engine::com_server
