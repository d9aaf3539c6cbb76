// The fixture of the engine COM server tests: an apartment, the class registered, and at the end
// of every test the check that each server object it made has been freed. Plus small readers
// that turn the server's out-parameters into plain values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/com/call_guard.h"
#include "engine/com/regexp_interfaces.h"
#include "engine/com/server.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"

namespace engine_com_test {

using namespace vantello::engine::com_server;

// What one match looks like to a script, as plain values that can be compared whole. A group that
// took no part (nullopt) and a group that matched empty text (u"") stay different in the
// comparison.
struct MatchView {
    std::int32_t firstIndex;
    std::u16string value;
    std::vector<std::optional<std::u16string>> subMatches;  // nullopt = VT_EMPTY
    friend bool operator==(const MatchView&, const MatchView&) = default;
};

// gtest prints UTF-16 strings as numbers; these show them as text.
inline std::string Narrow(const std::u16string& text) {
    // Each unit is cut down to a char, so this is readable for ASCII only: U+0141 would print as
    // "A". Use it for messages, not for comparing.
    return std::string(text.begin(), text.end());
}
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of MatchView.
inline void PrintTo(const MatchView& m, std::ostream* out) {
    *out << "{" << m.firstIndex << ", \"" << Narrow(m.value) << "\"";
    for (const auto& s : m.subMatches) *out << ", " << (s ? "\"" + Narrow(*s) + "\"" : "Empty");
    *out << "}";
}

struct ErrorInfoText {
    std::u16string source;
    std::u16string description;
};

// Takes (and clears) the thread's error info; nullopt when there is none.
inline std::optional<ErrorInfoText> TakeErrorInfo() {
    com::ComPtr<com::IErrorInfo> info;
    // With no error info set, GetErrorInfo returns S_FALSE, which is a success code; hence the
    // comparison with S_OK and not SUCCEEDED.
    if (com::GetErrorInfo(0, info.put()) != com::S_OK || !info) return std::nullopt;
    com::Bstr source, description;
    info->GetSource(source.put());
    info->GetDescription(description.put());
    return ErrorInfoText{std::u16string(source.view()), std::u16string(description.view())};
}

// SetUp and TearDown bracket each test with COM initialised and the class registered. The static
// helpers record a failed call with EXPECT, because ASSERT cannot be used in a function that
// returns a value, and the creating and fetching ones may then return null.
class EngineServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
        registration_ = RegisterRegExpClass();
        TakeErrorInfo();  // start from a clean thread
        // Starting from zero means that whatever TearDown counts was left by this test.
        ASSERT_EQ(LiveObjectCount(), 0u);
    }
    void TearDown() override {
        // The registration is withdrawn while COM is still initialised, and the count is read
        // last, once both have let go. The test body's own pointers are gone by then, as its
        // locals end before TearDown runs.
        registration_.reset();
        com::CoUninitialize();
        EXPECT_EQ(LiveObjectCount(), 0u) << "a server object was not freed";
    }

    static com::ComPtr<IRegExp2> NewRegExp(std::u16string_view pattern = u"", bool global = false,
                                           bool ignoreCase = false, bool multiline = false) {
        com::ComPtr<IRegExp2> regExp;
        EXPECT_EQ(com::CoCreateInstance(kRegExpClassId, nullptr, com::CLSCTX_INPROC_SERVER,
                                        IRegExp2::iid, regExp.put_void()),
                  com::S_OK);
        // The failure is already recorded; returning null here avoids calling through it.
        if (!regExp) return regExp;
        const com::Bstr text(pattern);
        EXPECT_EQ(regExp->put_Pattern(text.get()), com::S_OK);
        EXPECT_EQ(regExp->put_Global(global ? com::VARIANT_TRUE : com::VARIANT_FALSE), com::S_OK);
        EXPECT_EQ(regExp->put_IgnoreCase(ignoreCase ? com::VARIANT_TRUE : com::VARIANT_FALSE),
                  com::S_OK);
        EXPECT_EQ(regExp->put_Multiline(multiline ? com::VARIANT_TRUE : com::VARIANT_FALSE),
                  com::S_OK);
        return regExp;
    }

    static com::ComPtr<IMatchCollection2> ExecuteOn(IRegExp2* regExp, std::u16string_view subject) {
        const com::Bstr text(subject);
        com::ComPtr<com::IDispatch> dispatch;
        EXPECT_EQ(regExp->Execute(text.get(), dispatch.put()), com::S_OK);
        // The server hands out IDispatch, so the typed interface is asked for separately.
        return dispatch ? dispatch.as<IMatchCollection2>() : nullptr;
    }

    static com::ComPtr<IMatch2> ItemOf(IMatchCollection2* matches, std::int32_t index) {
        com::ComPtr<com::IDispatch> dispatch;
        EXPECT_EQ(matches->get_Item(index, dispatch.put()), com::S_OK);
        return dispatch ? dispatch.as<IMatch2>() : nullptr;
    }

    static com::ComPtr<ISubMatches> SubMatchesOf(IMatch2* match) {
        com::ComPtr<com::IDispatch> dispatch;
        EXPECT_EQ(match->get_SubMatches(dispatch.put()), com::S_OK);
        return dispatch ? dispatch.as<ISubMatches>() : nullptr;
    }

    static MatchView Read(IMatch2* match) {
        MatchView view{};
        com::Bstr value;
        // The -1 start values expose getters that write nothing: a count of -1 skips the loop, and
        // a length of -1 becomes a huge size_t that cannot equal the size of the value.
        std::int32_t length = -1, count = -1;
        EXPECT_EQ(match->get_Value(value.put()), com::S_OK);
        EXPECT_EQ(match->get_FirstIndex(&view.firstIndex), com::S_OK);
        EXPECT_EQ(match->get_Length(&length), com::S_OK);
        view.value = value.view();
        EXPECT_EQ(std::size_t(length), view.value.size()) << "Length agrees with Value";
        const com::ComPtr<ISubMatches> subs = SubMatchesOf(match);
        EXPECT_EQ(subs->get_Count(&count), com::S_OK);
        for (std::int32_t i = 0; i < count; ++i) {
            com::Variant item;
            EXPECT_EQ(subs->get_Item(i, item.put()), com::S_OK);
            EXPECT_TRUE(item.vt() == com::VT_BSTR || item.vt() == com::VT_EMPTY) << item.vt();
            // The kind decides, not the text, so an empty BSTR is kept as u"" and does not turn
            // into nullopt.
            if (item.vt() == com::VT_BSTR)
                view.subMatches.emplace_back(item.ToText());
            else
                view.subMatches.emplace_back(std::nullopt);
        }
        return view;
    }

    static std::vector<MatchView> ReadAll(IMatchCollection2* matches) {
        std::int32_t count = -1;
        EXPECT_EQ(matches->get_Count(&count), com::S_OK);
        std::vector<MatchView> views;
        // The temporary ComPtr from ItemOf lives until the end of the full expression, so the
        // match stays referenced while Read uses the bare pointer.
        for (std::int32_t i = 0; i < count; ++i) views.push_back(Read(ItemOf(matches, i).get()));
        return views;
    }

    static std::vector<MatchView> Execute(IRegExp2* regExp, std::u16string_view subject) {
        const com::ComPtr<IMatchCollection2> matches = ExecuteOn(regExp, subject);
        // A missing collection reads as no matches.
        return matches ? ReadAll(matches.get()) : std::vector<MatchView>{};
    }

  private:
    // Held from SetUp to TearDown, so the class can be created throughout the test body.
    std::unique_ptr<com::ClassRegistration> registration_;
};

}  // namespace engine_com_test
