// The pattern and result objects driven against a scripted fake engine: call orders, the
// Global rule, failure translation and reference counts.
#include <gtest/gtest.h>

#include "fake_engine.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex.h"
#include "regex_layer/regex_exception.h"

using namespace VBScriptRegex;
using com::ComPtr;
using fake::FakeEngine;

namespace {

// Filters a call log down to the entries that do not begin with the prefix, keeping their order,
// so a test can count what is left once the property writes are taken out.
std::vector<std::string> CallsWithout(const std::vector<std::string>& calls,
                                      const std::string& prefix) {
    std::vector<std::string> kept;
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) != 0) kept.push_back(c);
    return kept;
}

// Runs the action and hands back a copy of the exception it raised, so the caller can check
// several of its fields. An exception of another type passes through and fails the test with its
// own text.
template <class E, class F>
E Catch(F&& action) {
    try {
        action();
    } catch (const E& e) {
        return e;
    }
    // Thrown outside the try block, so the handler above cannot take it for the expected
    // exception, even when E is a base class of it.
    throw std::runtime_error("the expected exception was not raised");
}

}  // namespace

TEST(RegexLayer, CreateWritesPatternAndBothSwitchesButNotGlobal) {
    struct Row {
        TRegexOptions options;
        const char* ignoreCase;
        const char* multiline;
    };
    // COM writes a true flag as -1, so that is the value to expect in the log. 0xFC has the two
    // lowest bits clear and turns on neither switch; 0xFE has the second bit set and turns on
    // Multiline alone.
    const Row rows[] = {
        {{}, "put_IgnoreCase=0", "put_Multiline=0"},
        {{roIgnoreCase}, "put_IgnoreCase=-1", "put_Multiline=0"},
        {{roIgnoreCase, roMultiline}, "put_IgnoreCase=-1", "put_Multiline=-1"},
        {TRegexOptions::FromBits(0xFC), "put_IgnoreCase=0",
         "put_Multiline=0"},  // other bits ignored
        {TRegexOptions::FromBits(0xFE), "put_IgnoreCase=0", "put_Multiline=-1"},
    };
    for (const Row& row : rows) {
        // A new fake for each row starts with an empty call log. It must exist before
        // Regex::Create, which is given no engine and finds the registered one.
        FakeEngine engine;
        ComPtr<IRegex> regex = Regex::Create(u"a+", row.options);
        // Checked before GetPattern is called, because that getter would add its own entry to the
        // log.
        EXPECT_EQ(engine->calls, (std::vector<std::string>{"create", "put_Pattern", row.ignoreCase,
                                                           row.multiline}));
        EXPECT_TRUE(engine->globalsWritten.empty());
        EXPECT_EQ(regex->GetPattern(), u"a+");
    }
}

TEST(RegexLayer, EveryMatchingOperationWritesGlobalFirst) {
    FakeEngine engine;
    engine->matches = {{u"m", {}}};
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    // Drops the creation entries, so the lists below hold just what the six operations cause.
    engine->calls.clear();
    regex->ExecuteAll(u"s");
    regex->Test(u"s");
    regex->ExecuteAll(u"s");
    regex->Execute(u"s");
    regex->ReplaceAll(u"s", u"r");
    regex->Replace(u"s", u"r");
    // The "All" forms write -1, the single forms and Test write 0. The operations are ordered so
    // that the needed value changes at each step; an operation that relied on the value left by
    // the one before would show up here.
    EXPECT_EQ(engine->globalsWritten, (std::vector<com::VARIANT_BOOL>{-1, 0, -1, 0, -1, 0}));
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"put_Global", "Execute", "put_Global", "Test", "put_Global",
                                        "Execute", "put_Global", "Execute", "put_Global", "Replace",
                                        "put_Global", "Replace"}));
    // The getters never touch Global.
    engine->calls.clear();
    regex->GetPattern();
    regex->GetIgnoreCase();
    regex->GetMultiline();
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"get_Pattern", "get_IgnoreCase", "get_Multiline"}));
}

TEST(RegexLayer, ResultsAndFlagsAsTheEngineGivesThem) {
    FakeEngine engine;
    // Deliberately not -1: a getter that compared with the COM true value, rather than with zero,
    // would answer false here.
    engine->flagValue = 1;  // any non-zero flag reads as true
    engine->matches = {{u"first", {com::Variant(u"a"), com::Variant()}}, {u"second", {}}};
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    EXPECT_TRUE(regex->GetIgnoreCase());
    EXPECT_TRUE(regex->GetMultiline());
    EXPECT_TRUE(regex->Test(u"s"));
    // The fake answers a replacement with the source, a slash and the replacement text, so "src"
    // with an empty replacement gives "src/". This shows that both arguments arrive, and in the
    // right order.
    EXPECT_EQ(regex->Replace(u"src", u""), u"src/");
    EXPECT_EQ(engine->replacementType, com::VT_BSTR) << "an empty replacement is still a text";
    EXPECT_EQ(regex->ReplaceAll(u"src", u"rep"), u"src/rep");

    ComPtr<IMatchCollection> matches = regex->ExecuteAll(u"s");
    ASSERT_EQ(matches->GetCount(), 2);
    ComPtr<IMatch> first = matches->GetItem(0);
    EXPECT_EQ(first->GetValue(), u"first");
    EXPECT_EQ(first->GetFirstIndex(), 7);
    EXPECT_EQ(first->GetLength(), 5);
    ComPtr<ISubMatches> subs = first->GetSubMatches();
    ASSERT_EQ(subs->GetCount(), 2);
    EXPECT_EQ(subs->GetItem(0).ToText(), u"a");
    // The group without a value stays an empty variant and is not turned into an empty text, so a
    // caller can tell "took no part" from "matched nothing".
    EXPECT_EQ(subs->GetItem(1).vt(), com::VT_EMPTY);
    EXPECT_EQ(subs->FirstIndexOf(0), std::nullopt) << "an engine that gives only texts";
    // Both temporaries live until the comparison is done, so two objects alive at once are
    // compared. With one released before the next is fetched, equal addresses would prove nothing.
    EXPECT_NE(matches->GetItem(0).get(), matches->GetItem(0).get()) << "a new wrapper each time";
}

TEST(RegexLayer, NothingIsCached) {
    FakeEngine engine;
    engine->matches = {{u"m", {}}};
    // The pattern object is a temporary that goes at the end of this statement; the collection has
    // to work without it.
    ComPtr<IMatchCollection> matches = Regex::Create(u"x", {})->ExecuteAll(u"s");
    ComPtr<IMatch> match = matches->GetItem(0);
    engine->calls.clear();
    matches->GetCount();
    matches->GetCount();
    match->GetValue();
    match->GetValue();
    match->GetSubMatches();
    match->GetSubMatches();
    // Two entries for each getter called twice: the second call goes to the engine again instead
    // of giving back a stored answer.
    EXPECT_EQ(engine->calls,
              (std::vector<std::string>{"Matches.Count", "Matches.Count", "Match.Value",
                                        "Match.Value", "Match.SubMatches", "Match.SubMatches"}));
}

TEST(RegexLayer, MatchingFailuresAreTranslatedByTheirLow16Bits) {
    struct Row {
        std::uint32_t code;
        const char* expected;
    };
    // The table is searched by the low 16 bits alone: 0x800A1399 and 0x80041399 both end in
    // 0x1399, which is 5017, the syntax error. A number that is not found leaves the engine's
    // description as the message; 0x1388 is 5000, such a case.
    const Row rows[] = {
        {0x800A1399, "Syntax error in regular expression"},
        {0x80041399, "Syntax error in regular expression"},  // other upper bits, same number
        {0x800A0005, "Invalid procedure call or argument"},
        {0x800A139B, "Expected ']' in regular expression"},
        {0x800A139C, "Expected ')' in regular expression"},
        {0x800A0000, "The engine's own words"},  // 0, 1 and 5000 are not in the table
        {0x800A0001, "The engine's own words"},
        {0x800A1388, "The engine's own words"},
    };
    for (const Row& row : rows) {
        FakeEngine engine;
        const auto hr = static_cast<com::HRESULT>(row.code);
        // The description ends in a full stop and a blank, while the expected fallback text has
        // neither: the ending is trimmed before it becomes the message.
        engine->failures["Execute"] = {hr, u"The engine's own words. "};
        ComPtr<IRegex> regex = Regex::Create(u"(", {});
        const ERegexException e = Catch<ERegexException>([&] { regex->ExecuteAll(u"s"); });
        EXPECT_EQ(e.Message(), row.expected) << std::hex << row.code;
        // The lookup uses only part of the code, but the exception keeps the whole of it, upper
        // bits included.
        EXPECT_EQ(e.ErrorCode(), hr);
        EXPECT_EQ(e.Origin(), "IRegExp2::Execute");
    }
}

TEST(RegexLayer, AnEngineThatDoesNotSayWhereGivesNoOffset) {
    for (const std::u16string description : {u"", u"Syntax error"}) {  // without and with info
        FakeEngine engine;
        engine->failures["Execute"] = {com::MakeControlError(5017), description};
        ComPtr<IRegex> regex = Regex::Create(u"(", {});
        const ERegexException e = Catch<ERegexException>([&] { regex->ExecuteAll(u"s"); });
        EXPECT_EQ(e.Message(), "Syntax error in regular expression");
        // The offset is an optional value and must be empty here, not 0, which would point at the
        // first character of the pattern.
        EXPECT_FALSE(e.PatternOffset());
    }
}

TEST(RegexLayer, FallbackWithoutErrorInfoUsesTheSystemTextOrTheOleText) {
    FakeEngine engine;
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    // The low half is 5000, which has no table entry, and there is no description. The last resort
    // is then a text made from the whole code in hexadecimal.
    engine->failures["Test"] = {static_cast<com::HRESULT>(0x80041388), u""};
    EXPECT_EQ(Catch<ERegexException>([&] { regex->Test(u"s"); }).Message(), "Erreur OLE 80041388");
    // Here the system does know the code, so its own text is used before the hexadecimal form. The
    // expected texts are French, so this test depends on the language the platform layer answers
    // in.
    engine->failures["Test"] = {com::E_INVALIDARG, u""};  // low 16 bits 0x57 = 87: not in the table
    EXPECT_EQ(Catch<ERegexException>([&] { regex->Test(u"s"); }).Message(), "Paramètre incorrect");
}

TEST(RegexLayer, EveryMatchingOperationIsGuardedIncludingTheGlobalWrite) {
    FakeEngine engine;
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    const auto syntax = com::MakeControlError(5017);
    // Since each operation writes Global before anything else, this one failure reaches all five.
    // It comes out as ERegexException only if the write lies inside the guarded part.
    engine->failures["put_Global"] = {syntax, u""};
    EXPECT_THROW(regex->Test(u"s"), ERegexException);
    EXPECT_THROW(regex->Execute(u"s"), ERegexException);
    EXPECT_THROW(regex->ExecuteAll(u"s"), ERegexException);
    EXPECT_THROW(regex->Replace(u"s", u"r"), ERegexException);
    EXPECT_THROW(regex->ReplaceAll(u"s", u"r"), ERegexException);
    // With the property writes taken out, "create" is the one entry left, so neither Execute, Test
    // nor Replace was reached.
    EXPECT_EQ(CallsWithout(engine->calls, "put_").size(), 1u)
        << "no engine call after the failed write";
    // The failing Global write has to go first, or Replace would not be reached and its own
    // failure would stay untested.
    engine->failures.clear();
    engine->failures["Replace"] = {syntax, u""};
    EXPECT_THROW(regex->ReplaceAll(u"s", u"r"), ERegexException);
}

TEST(RegexLayer, GettersResultObjectsAndCreationAreNotTranslated) {
    FakeEngine engine;
    engine->matches = {{u"m", {com::Variant(u"a")}}};
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    // The result objects are fetched while the engine still works; once the failures below are
    // set, Matches.Item and Match.SubMatches could not deliver them.
    ComPtr<IMatchCollection> matches = regex->ExecuteAll(u"s");
    ComPtr<IMatch> match = matches->GetItem(0);
    ComPtr<ISubMatches> subs = match->GetSubMatches();
    const auto syntax = com::MakeControlError(5017);
    for (const char* call : {"get_Pattern", "get_IgnoreCase", "get_Multiline", "Matches.Count",
                             "Matches.Item", "Match.Value", "Match.FirstIndex", "Match.Length",
                             "Match.SubMatches", "SubMatches.Count", "SubMatches.Item"})
        engine->failures[call] = {syntax, u"raw engine text."};
    // The code used is 5017, which the guard would turn into "Syntax error in regular expression".
    // Seeing the engine's own words, less the final full stop, is what proves that no translation
    // took place.
    auto expectUntranslated = [](auto&& action, const char* message = "raw engine text") {
        const com::EOleException e = Catch<com::EOleException>(action);
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.ErrorCode(), com::MakeControlError(5017));
    };
    expectUntranslated([&] { regex->GetPattern(); });
    expectUntranslated([&] { regex->GetIgnoreCase(); });
    expectUntranslated([&] { regex->GetMultiline(); });
    expectUntranslated([&] { matches->GetCount(); });
    expectUntranslated([&] { matches->GetItem(0); });
    expectUntranslated([&] { match->GetValue(); });
    expectUntranslated([&] { match->GetFirstIndex(); });
    expectUntranslated([&] { match->GetLength(); });
    expectUntranslated([&] { match->GetSubMatches(); });
    expectUntranslated([&] { subs->GetCount(); });
    expectUntranslated([&] { subs->GetItem(0); });

    // Replaces the whole set of failures, so that creation fails at the pattern and nowhere else.
    engine->failures = {{"put_Pattern", {syntax, u"refused"}}};
    expectUntranslated([] { Regex::Create(u"x", {}); }, "refused");
}

TEST(RegexLayer, MissingInterfacesRaiseIntfCastErrorThroughTheGuard) {
    FakeEngine engine;
    engine->matches = {{u"m", {}}};
    ComPtr<IRegex> regex = Regex::Create(u"x", {});
    // The engine call itself succeeds but gives an object lacking the expected interface. That is
    // not an engine error, so the guard must let the cast error pass unchanged.
    engine->executeGivesForeignObject = true;
    EXPECT_THROW(regex->ExecuteAll(u"s"), com::EIntfCastError);
    EXPECT_THROW(regex->Execute(u"s"), com::EIntfCastError);
    engine->executeGivesForeignObject = false;
    engine->itemGivesForeignObject = true;
    // A proper collection is needed first: with the flag above still set, the failure would come
    // from ExecuteAll and GetItem would not be tried.
    ComPtr<IMatchCollection> matches = regex->ExecuteAll(u"s");
    EXPECT_THROW(matches->GetItem(0), com::EIntfCastError);
}

TEST(RegexLayer, CreationFailureNamesTheClass) {
    // No fake engine is built here, so no class is registered, and the test has to start and end
    // COM itself.
    com::CoInitialize(nullptr);
    const com::EOleSysError e = Catch<com::EOleSysError>([] { Regex::Create(u"x", {}); });
    EXPECT_EQ(e.Message(),
              "Classe non enregistrée, ClassID: {3F4DACA4-160D-11D2-A8E9-00104B365C9F}");
    EXPECT_EQ(e.ErrorCode(), com::REGDB_E_CLASSNOTREG);
    com::CoUninitialize();
}

TEST(RegexLayer, ReferencesAreBalancedAndNoWrapperKeepsItsProducer) {
    FakeEngine engine;
    engine->matches = {{u"m", {com::Variant(u"a")}}};
    {
        ComPtr<IRegex> regex = Regex::Create(u"x", {});
        // Only the engine's pattern object is counted; the layer's wrapper around it is not.
        EXPECT_EQ(engine->liveObjects, 1);
        ComPtr<IMatchCollection> matches = regex->ExecuteAll(u"s");
        ComPtr<IMatch> match = matches->GetItem(0);
        regex.reset();
        matches.reset();
        // The match holds neither the collection nor the pattern. A wrapper that kept a reference
        // to its producer would leave this count above 1.
        EXPECT_EQ(engine->liveObjects, 1) << "only the engine match is left";
        ComPtr<ISubMatches> subs = match->GetSubMatches();
        match.reset();
        EXPECT_EQ(subs->GetItem(0).ToText(), u"a");
    }
    EXPECT_EQ(engine->liveObjects, 0);
    // Failures release their temporaries too.
    engine->failures["Execute"] = {com::MakeControlError(5017), u""};
    {
        ComPtr<IRegex> regex = Regex::Create(u"x", {});
        EXPECT_THROW(regex->ExecuteAll(u"s"), ERegexException);
        // The key carries the value written, so the failure strikes at the last step of creation,
        // after the pattern and IgnoreCase were set. The half-prepared engine object must be
        // released by then.
        engine->failures = {{"put_Multiline=0", {com::E_FAIL, u""}}};
        EXPECT_THROW(Regex::Create(u"x", {}), com::EOleException);
    }
    engine->executeGivesForeignObject = true;
    // The Multiline failure must go, or Create would stop before Execute can give the foreign
    // object, which also has to be released.
    engine->failures.clear();
    EXPECT_THROW(Regex::Create(u"x", {})->ExecuteAll(u"s"), com::EIntfCastError);
    EXPECT_EQ(engine->liveObjects, 0);
}

TEST(RegexLayer, MessageTableLookup) {
    EXPECT_EQ(LookupEngineMessage(429), "ActiveX component can't create object");
    EXPECT_EQ(LookupEngineMessage(450), "Wrong number of arguments or invalid property assignment");
    EXPECT_EQ(LookupEngineMessage(5018), "Unexpected quantifier");
    EXPECT_EQ(LookupEngineMessage(5021), "Invalid range in character set");
    EXPECT_EQ(LookupEngineMessage(7), "Out of Memory");
    // The lookup compares the whole number: 0x1399 + 0x10000 is 70553, whose low 16 bits are 5017,
    // and still nothing is found. Cutting a code down to 16 bits is therefore the caller's task.
    for (int absent : {0, 1, 4, 5000, 5022, 0x1399 + 0x10000, -5017})
        EXPECT_EQ(LookupEngineMessage(absent), "") << absent;
}

// An engine whose collection does not lend its places out: the layer's collection says so.
TEST(RegexLayerTable, NoTableFromAnEngineWithoutPlaces) {
    fake::FakeEngine engine;
    engine->matches = {{u"m", {}}};
    const auto matches = VBScriptRegex::Regex::Create(u"m", {})->ExecuteAll(u"m");
    // Having the interface does not mean having a table: the cast succeeds here and GetTable gives
    // nothing, so a caller must test both and be ready to use the match objects instead.
    const auto source = matches.try_as<VBScriptRegex::IMatchTableSource>();
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->GetTable());
    EXPECT_EQ(matches->GetCount(), 1);
}
