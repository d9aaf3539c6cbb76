// A scriptable stand-in for the engine's COM class, registered under the engine's CLSID for
// the duration of a test. It records every call (and the Global values written), fails chosen
// calls with chosen HRESULTs and error descriptions, can hand back objects that lack the
// expected interface, and counts its live objects so that tests can check reference counts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com/early_bound_object.h"
#include "platform/com/error_info.h"
#include "platform/com/runtime.h"
#include "regex_layer/engine_interfaces.h"

namespace fake {

using namespace com;
using namespace VBScriptRegex;

struct FakeMatchData {
    std::u16string value;
    std::vector<Variant> subMatches;
};

// The outcome a test chooses for one named call.
struct Failure {
    HRESULT hr;
    std::u16string description;  // empty: no error info is set
};

// Holds both what a test sets up and what the fakes record, so one object drives and observes a
// run.
struct Script {
    std::vector<std::string> calls;
    std::vector<VARIANT_BOOL> globalsWritten;
    // Keys must equal the name passed to Enter. For the IgnoreCase and Multiline setters that
    // includes the value: VARIANT_TRUE is -1, giving "put_IgnoreCase=-1".
    std::map<std::string, Failure> failures;  // by call name, e.g. "Execute"
    std::vector<FakeMatchData> matches;
    VARIANT_BOOL flagValue = VARIANT_TRUE;  // what the flag getters answer
    bool executeGivesForeignObject = false;
    bool itemGivesForeignObject = false;
    VARTYPE replacementType = VT_EMPTY;  // what Replace received
    std::u16string replacementText;
    int liveObjects = 0;
};

// Set while a FakeEngine exists and null otherwise; the fakes dereference it without a check.
inline Script* script = nullptr;

// Records the call; answers the scripted failure for it, if any.
inline HRESULT Enter(const std::string& name) {
    // Recorded before the failure lookup, so calls that fail are listed too.
    script->calls.push_back(name);
    const auto failure = script->failures.find(name);
    if (failure == script->failures.end()) return S_OK;
    if (!failure->second.description.empty())
        return ReportError(failure->second.hr, u"Fake engine", failure->second.description);
    return failure->second.hr;
}

// Counts live objects through the script, in the destructor as well, so the fakes must be released
// before the FakeEngine goes away.
template <class... Itfs>
class Counted : public TEarlyBoundObject<Itfs...> {
  public:
    Counted() { ++script->liveObjects; }
    ~Counted() override { --script->liveObjects; }
};

// An object that answers only IDispatch: what a broken engine might hand back.
class Foreign final : public Counted<IDispatch> {};

// Takes the pointer by value and detaches it, so its reference passes to the caller, who must
// release it.
inline HRESULT GiveDispatch(ComPtr<IDispatch> object, IDispatch** out) {
    *out = object.detach();
    return S_OK;
}

class FakeSubMatches final : public Counted<VBScript_ISubMatches> {
  public:
    // Holds its own copy of the values, so later changes to the script do not reach objects
    // already handed out.
    explicit FakeSubMatches(std::vector<Variant> values) : values_(std::move(values)) {}
    HRESULT get_Item(std::int32_t index, VARIANT* value) override {
        if (HRESULT hr = Enter("SubMatches.Item"); FAILED(hr)) return hr;
        // Indexes start at 0. The sign is tested first because a negative index would become huge
        // in the cast below.
        if (index < 0 || index >= static_cast<std::int32_t>(values_.size())) return E_INVALIDARG;
        // The caller gets its own copy and must clear it.
        return VariantCopy(value, &values_[static_cast<std::size_t>(index)].raw());
    }
    HRESULT get_Count(std::int32_t* count) override {
        if (HRESULT hr = Enter("SubMatches.Count"); FAILED(hr)) return hr;
        *count = static_cast<std::int32_t>(values_.size());
        return S_OK;
    }

  private:
    std::vector<Variant> values_;
};

class FakeMatch final : public Counted<VBScript_IMatch2> {
  public:
    explicit FakeMatch(FakeMatchData data) : data_(std::move(data)) {}
    // The detached string belongs to the caller, who frees it.
    HRESULT get_Value(BSTR* value) override {
        if (HRESULT hr = Enter("Match.Value"); FAILED(hr)) return hr;
        *value = Bstr(data_.value).detach();
        return S_OK;
    }
    // Gives a fixed position whatever the match data, so tests can expect 7.
    HRESULT get_FirstIndex(std::int32_t* index) override {
        if (HRESULT hr = Enter("Match.FirstIndex"); FAILED(hr)) return hr;
        *index = 7;
        return S_OK;
    }
    // Counts UTF-16 units of the scripted value.
    HRESULT get_Length(std::int32_t* length) override {
        if (HRESULT hr = Enter("Match.Length"); FAILED(hr)) return hr;
        *length = static_cast<std::int32_t>(data_.value.size());
        return S_OK;
    }
    HRESULT get_SubMatches(IDispatch** out) override {
        if (HRESULT hr = Enter("Match.SubMatches"); FAILED(hr)) return hr;
        return GiveDispatch(MakeObject<FakeSubMatches>(data_.subMatches), out);
    }

  private:
    FakeMatchData data_;
};

class FakeMatchCollection final : public Counted<VBScript_IMatchCollection2> {
  public:
    explicit FakeMatchCollection(std::vector<FakeMatchData> matches)
        : matches_(std::move(matches)) {}
    HRESULT get_Item(std::int32_t index, IDispatch** out) override {
        if (HRESULT hr = Enter("Matches.Item"); FAILED(hr)) return hr;
        if (index < 0 || index >= static_cast<std::int32_t>(matches_.size())) return E_INVALIDARG;
        // Comes after the range check, so a bad index still answers E_INVALIDARG even when foreign
        // objects are scripted.
        if (script->itemGivesForeignObject) return GiveDispatch(MakeObject<Foreign>(), out);
        return GiveDispatch(MakeObject<FakeMatch>(matches_[static_cast<std::size_t>(index)]), out);
    }
    HRESULT get_Count(std::int32_t* count) override {
        if (HRESULT hr = Enter("Matches.Count"); FAILED(hr)) return hr;
        *count = static_cast<std::int32_t>(matches_.size());
        return S_OK;
    }

  private:
    std::vector<FakeMatchData> matches_;
};

// Does no matching at all: results come from the script, whatever the pattern, flags or subject.
class FakeRegExp final : public Counted<VBScript_IRegExp2> {
  public:
    HRESULT get_Pattern(BSTR* out) override {
        if (HRESULT hr = Enter("get_Pattern"); FAILED(hr)) return hr;
        *out = Bstr(pattern_).detach();
        return S_OK;
    }
    HRESULT put_Pattern(BSTR pattern) override {
        // Stored before Enter, so the pattern changes even when the call is scripted to fail.
        pattern_ = BstrView(pattern);
        return Enter("put_Pattern");
    }
    HRESULT get_IgnoreCase(VARIANT_BOOL* out) override { return GetFlag("get_IgnoreCase", out); }
    // The value goes into the call name and is not stored; the getters keep answering the script's
    // flagValue.
    HRESULT put_IgnoreCase(VARIANT_BOOL v) override {
        return Enter("put_IgnoreCase=" + std::to_string(v));
    }
    HRESULT get_Global(VARIANT_BOOL* out) override { return GetFlag("get_Global", out); }
    HRESULT put_Global(VARIANT_BOOL v) override {
        // Written before Enter, so the attempted value is listed even when the call fails.
        script->globalsWritten.push_back(v);
        return Enter("put_Global");
    }
    HRESULT get_Multiline(VARIANT_BOOL* out) override { return GetFlag("get_Multiline", out); }
    HRESULT put_Multiline(VARIANT_BOOL v) override {
        return Enter("put_Multiline=" + std::to_string(v));
    }
    HRESULT Execute(BSTR, IDispatch** out) override {
        if (HRESULT hr = Enter("Execute"); FAILED(hr)) return hr;
        if (script->executeGivesForeignObject) return GiveDispatch(MakeObject<Foreign>(), out);
        // The collection receives a copy of the scripted matches, so it stays as it was at this
        // call.
        return GiveDispatch(MakeObject<FakeMatchCollection>(script->matches), out);
    }
    HRESULT Test(BSTR, VARIANT_BOOL* found) override {
        if (HRESULT hr = Enter("Test"); FAILED(hr)) return hr;
        *found = script->matches.empty() ? VARIANT_FALSE : 1;  // any non-zero is true
        return S_OK;
    }
    HRESULT Replace(BSTR source, VARIANT replacement, BSTR* result) override {
        if (HRESULT hr = Enter("Replace"); FAILED(hr)) return hr;
        script->replacementType = replacement.vt;
        // "?" marks a replacement that did not arrive as a string. The result joins both inputs:
        // source "ab" with replacement "x" gives "ab/x", so a test can see that each one arrived.
        script->replacementText = replacement.vt == VT_BSTR ? BstrView(replacement.bstrVal) : u"?";
        *result = Bstr(std::u16string(BstrView(source)) + u"/" + script->replacementText).detach();
        return S_OK;
    }

  private:
    // One script value answers all three flags; a failure can still be scripted for each getter by
    // its name.
    HRESULT GetFlag(const std::string& name, VARIANT_BOOL* out) {
        if (HRESULT hr = Enter(name); FAILED(hr)) return hr;
        *out = script->flagValue;
        return S_OK;
    }
    std::u16string pattern_;
};

// Installs a fresh script and registers the fake under the engine's class for its lifetime.
class FakeEngine {
  public:
    // The factory is registered before `script` is set, which works because the factory runs only
    // when an object is created.
    FakeEngine()
        : registration_(CLASS_VBScript_RegExp, [](IUnknown* outer, const IID& riid, void** object) {
              // Refused before Enter, so an aggregation attempt is not recorded as a "create"
              // call.
              if (outer) return CLASS_E_NOAGGREGATION;
              if (HRESULT hr = Enter("create"); FAILED(hr)) return hr;
              // The temporary pointer drops its reference after the query, leaving the caller's as
              // the only one.
              return MakeObject<FakeRegExp>()->QueryInterface(riid, object);
          }) {
        script = &script_;
        CoInitialize(nullptr);
    }
    // Resets `script` to null rather than to an earlier value, so FakeEngine objects must not be
    // nested. The registration ends after this body, when the members are destroyed.
    ~FakeEngine() {
        CoUninitialize();
        script = nullptr;
    }
    Script& operator*() { return script_; }
    Script* operator->() { return &script_; }

  private:
    // Declared first and so destroyed last, after the registration has been withdrawn.
    Script script_;
    ClassRegistration registration_;
};

}  // namespace fake
