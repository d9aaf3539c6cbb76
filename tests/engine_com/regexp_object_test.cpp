// The RegExp object through the COM server: defaults, properties, the lazily compiled pattern,
// pattern errors and their error info, Test and Replace.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace engine_com_test {
namespace {

// Reads one flag through a pointer to its getter, so a single helper serves IgnoreCase, Global and
// Multiline. The start value 42 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter
// that returns S_OK without writing fails the caller's comparison.
com::VARIANT_BOOL Flag(IRegExp2* regExp, com::HRESULT (IRegExp2::*getter)(com::VARIANT_BOOL*)) {
    com::VARIANT_BOOL value = 42;
    EXPECT_EQ((regExp->*getter)(&value), com::S_OK);
    return value;
}

// Copies the text out by its length, because the Bstr goes at return and a pattern may hold a NUL
// in the middle.
std::u16string PatternOf(IRegExp2* regExp) {
    com::Bstr pattern;
    EXPECT_EQ(regExp->get_Pattern(pattern.put()), com::S_OK);
    return std::u16string(pattern.view());
}

// Runs Test and also checks its out-parameter. That check applies to failing calls too: the result
// must be a proper boolean even when the pattern does not compile, or the 42 shows through.
com::HRESULT TestOn(IRegExp2* regExp, std::u16string_view subject, bool* found = nullptr) {
    const com::Bstr text(subject);
    com::VARIANT_BOOL result = 42;
    const com::HRESULT hr = regExp->Test(text.get(), &result);
    if (found) *found = result != com::VARIANT_FALSE;
    EXPECT_TRUE(result == com::VARIANT_TRUE || result == com::VARIANT_FALSE) << result;
    return hr;
}

// Replace with the VARIANT as the caller builds it. The caller keeps owning it: a server that
// freed it would show up as a double free when the Variant goes (sanitizer build).
com::HRESULT ReplaceOn(IRegExp2* regExp, std::u16string_view subject,
                       const com::Variant& replacement, std::u16string* result = nullptr) {
    const com::Bstr text(subject);
    com::Bstr replaced;
    const com::HRESULT hr = regExp->Replace(text.get(), replacement.raw(), replaced.put());
    if (result) *result = replaced.view();
    return hr;
}

// Builds a VARIANT of a chosen kind by writing the tag and then the union member that belongs to
// it. It suits kinds that own nothing, such as VT_I4 and VT_BOOL; a pointer kind would need its
// reference counted, as the type mismatch test does by hand.
com::Variant RawVariant(com::VARTYPE vt, std::int32_t value) {
    com::Variant v;
    com::VARIANT* raw = v.put();
    raw->vt = vt;
    if (vt == com::VT_BOOL)
        raw->boolVal = static_cast<com::VARIANT_BOOL>(value);
    else
        raw->lVal = value;
    return v;
}

// Creates the object directly instead of through NewRegExp, which puts all four properties and
// would hide the server's own defaults.
TEST_F(EngineServerTest, Defaults) {
    com::ComPtr<IRegExp2> regExp;
    ASSERT_EQ(com::CoCreateInstance(kRegExpClassId, nullptr, com::CLSCTX_INPROC_SERVER,
                                    IRegExp2::iid, regExp.put_void()),
              com::S_OK);
    EXPECT_EQ(PatternOf(regExp.get()), u"");
    EXPECT_EQ(Flag(regExp.get(), &IRegExp2::get_IgnoreCase), com::VARIANT_FALSE);
    EXPECT_EQ(Flag(regExp.get(), &IRegExp2::get_Global), com::VARIANT_FALSE);
    EXPECT_EQ(Flag(regExp.get(), &IRegExp2::get_Multiline), com::VARIANT_FALSE);
    // The empty pattern, not global: one empty match at 0.
    EXPECT_EQ(Execute(regExp.get(), u"abc"), (std::vector<MatchView>{{0, u"", {}}}));
}

TEST_F(EngineServerTest, PropertiesReadBackAndAnyNonZeroIsTrue) {
    const auto regExp = NewRegExp();
    using Getter = com::HRESULT (IRegExp2::*)(com::VARIANT_BOOL*);
    using Setter = com::HRESULT (IRegExp2::*)(com::VARIANT_BOOL);
    const std::pair<Getter, Setter> flags[] = {
        {&IRegExp2::get_IgnoreCase, &IRegExp2::put_IgnoreCase},
        {&IRegExp2::get_Global, &IRegExp2::put_Global},
        {&IRegExp2::get_Multiline, &IRegExp2::put_Multiline},
    };
    for (const auto& [get, put] : flags) {
        // Besides -1 these try 1, which is true but not VARIANT_TRUE, and 0x100, whose low byte is
        // zero and would read as false if the server narrowed it to a byte. All three must read
        // back as exactly VARIANT_TRUE.
        for (const com::VARIANT_BOOL on :
             {com::VARIANT_TRUE, com::VARIANT_BOOL(1), com::VARIANT_BOOL(0x100)}) {
            EXPECT_EQ((regExp.get()->*put)(on), com::S_OK);
            EXPECT_EQ(Flag(regExp.get(), get), com::VARIANT_TRUE) << on;
        }
        // Comes after the true values, so reading false shows that the put took effect and not
        // just that the default was still there.
        EXPECT_EQ((regExp.get()->*put)(com::VARIANT_FALSE), com::S_OK);
        EXPECT_EQ(Flag(regExp.get(), get), com::VARIANT_FALSE);
    }
    // The length is given because a view made from the pointer alone would stop at the NUL after
    // one unit. The lone low surrogate must also come back unchanged, so the text may not pass
    // through a conversion that needs well-formed UTF-16.
    const com::Bstr pattern(std::u16string_view(u"a\0\xDC00", 3));
    EXPECT_EQ(regExp->put_Pattern(pattern.get()), com::S_OK);
    EXPECT_EQ(PatternOf(regExp.get()), std::u16string(u"a\0\xDC00", 3));
    // The pattern put before this one is not empty, so the empty text read next proves the null
    // replaced it.
    EXPECT_EQ(regExp->put_Pattern(nullptr), com::S_OK) << "a null BSTR is the empty text";
    EXPECT_EQ(PatternOf(regExp.get()), u"");
}

TEST_F(EngineServerTest, BadPatternIsReportedByTheMatchingMethodsOnly) {
    const auto regExp = NewRegExp(u"a)");  // setting it succeeds
    EXPECT_EQ(PatternOf(regExp.get()), u"a)");
    EXPECT_FALSE(TakeErrorInfo()) << "setting Pattern reports nothing";

    com::ComPtr<com::IDispatch> matches;
    const com::Bstr subject(u"a");
    // 0x800A1399 is error number 5017 (0x1399) in the low word under the control facility. It is
    // spelled out here, while the tests below build the same codes with MakeControlError.
    EXPECT_EQ(regExp->Execute(subject.get(), matches.put()), com::MakeHResult(0x800A1399));
    EXPECT_FALSE(matches);
    // Taking the error info also clears it, so the checks after Test and Replace below can be met
    // only by what those calls report themselves.
    auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"Syntax error in regular expression");
    EXPECT_EQ(info->source, kErrorSource);

    EXPECT_EQ(TestOn(regExp.get(), u"a"), com::MakeHResult(0x800A1399));
    EXPECT_TRUE(TakeErrorInfo());
    EXPECT_EQ(ReplaceOn(regExp.get(), u"a", com::Variant(u"b")), com::MakeHResult(0x800A1399));
    EXPECT_TRUE(TakeErrorInfo());

    // A valid pattern put in its place is compiled afresh.
    const com::Bstr fixed(u"a");
    // The same object is reused, which shows that an earlier failed compile is not remembered past
    // a new pattern.
    ASSERT_EQ(regExp->put_Pattern(fixed.get()), com::S_OK);
    EXPECT_EQ(Execute(regExp.get(), u"a").size(), 1u);
}

// One row of the error table: a pattern that does not compile, the number expected in the HRESULT
// and the text expected in the error info.
struct PatternError {
    std::u16string_view pattern;
    int number;
    std::u16string_view description;
};

TEST_F(EngineServerTest, EachPatternErrorHasItsNumberAndDescription) {
    const PatternError errors[] = {
        {u"a)", 5017, u"Syntax error in regular expression"},
        {u"*a", 5018, u"Unexpected quantifier"},
        {u"[a", 5019, u"Expected ']' in regular expression"},
        {u"(a", 5020, u"Expected ')' in regular expression"},
        {u"[z-a]", 5021, u"Invalid range in character set"},
    };
    for (const PatternError& e : errors) {
        SCOPED_TRACE(Narrow(std::u16string(e.pattern)));
        // A new object for each row keeps the rows apart, and the error info is taken in each
        // round, so a row that reports nothing cannot pass on the text of the one before.
        const auto regExp = NewRegExp(e.pattern);
        EXPECT_EQ(TestOn(regExp.get(), u"abc"), com::MakeControlError(e.number));
        const auto info = TakeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, e.description);
    }
}

TEST_F(EngineServerTest, APatternErrorSaysWhereTheFaultIs) {
    // Offsets count code units from 0. In "a**" the second star at 2 is at fault, and in "[z-a]"
    // it is the start of the range at 1, not the bracket. An unclosed group or set is reported at
    // the end of the pattern: 2 for "(a", 4 for "ab[c".
    const std::pair<std::u16string_view, std::int32_t> faults[] = {
        {u"a)", 1}, {u"a**", 2}, {u"[z-a]", 1}, {u"(a", 2}, {u"ab[c", 4}};
    for (const auto& [pattern, offset] : faults) {
        SCOPED_TRACE(Narrow(std::u16string(pattern)));
        const auto regExp = NewRegExp(pattern);
        EXPECT_LT(TestOn(regExp.get(), u"abc"), 0);
        com::ComPtr<com::IErrorInfo> info;
        // Fetches the error object itself, since TakeErrorInfo keeps just the texts and the offset
        // needs a query for another interface.
        ASSERT_EQ(com::GetErrorInfo(0, info.put()), com::S_OK);
        const auto fault = info.try_as<vbscript::IPatternErrorInfo>();
        ASSERT_TRUE(fault);
        std::int32_t reported = -1;
        EXPECT_EQ(fault->get_PatternOffset(&reported), com::S_OK);
        EXPECT_EQ(reported, offset);
    }
    // A failure that is no fault of the pattern does not answer it.
    const auto regExp = NewRegExp(u"a");
    com::ComPtr<com::IDispatch> matches;
    const com::Bstr subject(u"a");
    ASSERT_EQ(regExp->Execute(subject.get(), matches.put()), com::S_OK);
    com::ComPtr<com::IErrorInfo> info;
    const auto collection = matches.as<IMatchCollection2>();
    com::ComPtr<com::IDispatch> match;
    // The collection holds one match, so index 5 is out of range. This failure leaves error info
    // as well, which makes the missing interface below a real answer and not the lack of an
    // object.
    EXPECT_EQ(collection->get_Item(5, match.put()), com::E_INVALIDARG);
    ASSERT_EQ(com::GetErrorInfo(0, info.put()), com::S_OK);
    EXPECT_FALSE(info.try_as<vbscript::IPatternErrorInfo>());
}

TEST_F(EngineServerTest, ChangingAFlagRecompiles) {
    // The subject has its b at index 2, right after the line feed, so a match needs both flags:
    // IgnoreCase for B against b, and Multiline for ^ to hold there. Executing between the changes
    // makes the object compile each time, so a program kept from the previous flags would give the
    // wrong result.
    const auto regExp = NewRegExp(u"^B", true);
    EXPECT_TRUE(Execute(regExp.get(), u"a\nb").empty());
    ASSERT_EQ(regExp->put_IgnoreCase(com::VARIANT_TRUE), com::S_OK);
    EXPECT_TRUE(Execute(regExp.get(), u"a\nb").empty()) << "^ still anchors at 0 only";
    ASSERT_EQ(regExp->put_Multiline(com::VARIANT_TRUE), com::S_OK);
    EXPECT_EQ(Execute(regExp.get(), u"a\nb"), (std::vector<MatchView>{{2, u"b", {}}}));
    ASSERT_EQ(regExp->put_IgnoreCase(com::VARIANT_FALSE), com::S_OK);
    EXPECT_TRUE(Execute(regExp.get(), u"a\nb").empty());
}

TEST_F(EngineServerTest, SuccessfulCallsLeaveTheErrorInfoAlone) {
    // Plants an error first; if a successful call cleared or replaced it, the description read at
    // the end would differ.
    com::ReportError(com::E_FAIL, u"earlier", u"an earlier failure");
    const auto regExp = NewRegExp(u"a", true);
    EXPECT_EQ(Execute(regExp.get(), u"aa").size(), 2u);
    bool found = false;
    EXPECT_EQ(TestOn(regExp.get(), u"a", &found), com::S_OK);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"an earlier failure");
}

TEST_F(EngineServerTest, TestIgnoresGlobalAndFindsFromTheStart) {
    const auto regExp = NewRegExp(u"b+");
    // Both rounds use one object and expect the same answers. The subject without a b follows the
    // one with it, so neither a fixed answer nor a result left over from the previous call can
    // pass.
    for (const bool global : {false, true}) {
        ASSERT_EQ(regExp->put_Global(global ? com::VARIANT_TRUE : com::VARIANT_FALSE), com::S_OK);
        bool found = false;
        EXPECT_EQ(TestOn(regExp.get(), u"abba", &found), com::S_OK);
        EXPECT_TRUE(found);
        EXPECT_EQ(TestOn(regExp.get(), u"aaaa", &found), com::S_OK);
        EXPECT_FALSE(found);
    }
}

// One row of the Replace table; name labels the failure, and expected is the whole resulting text.
struct ReplaceCase {
    const char* name;
    bool global;
    com::Variant replacement;
    std::u16string_view expected;
};

TEST_F(EngineServerTest, ReplaceTakesTheReplacementByKind) {
    // The pattern (a)b matches "xabx-ab-" at 1 and 5. Replacing both with nothing leaves "xx--";
    // with "<$1>" the captured a is put in brackets, and without Global the second "ab" stays.
    const ReplaceCase cases[] = {
        {"text with tokens, first only", false, com::Variant(u"<$1>"), u"x<a>x-ab-"},
        {"text with tokens, all", true, com::Variant(u"<$1>"), u"x<a>x-<a>-"},
        {"empty text", true, com::Variant(u""), u"xx--"},
        {"Empty is the empty text", true, com::Variant(), u"xx--"},
        {"Null is the empty text", true, com::Variant::Null(), u"xx--"},
        {"a number in decimal", true, RawVariant(com::VT_I4, -12), u"x-12x--12-"},
        {"a boolean as True", true, RawVariant(com::VT_BOOL, com::VARIANT_TRUE), u"xTruex-True-"},
        {"a boolean as False", false, RawVariant(com::VT_BOOL, 0), u"xFalsex-ab-"},
    };
    const auto regExp = NewRegExp(u"(a)b");
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all rows, so Global has to be set again for each.
        ASSERT_EQ(regExp->put_Global(c.global ? com::VARIANT_TRUE : com::VARIANT_FALSE), com::S_OK);
        std::u16string result;
        EXPECT_EQ(ReplaceOn(regExp.get(), u"xabx-ab-", c.replacement, &result), com::S_OK);
        EXPECT_EQ(result, c.expected) << Narrow(result);
    }
}

TEST_F(EngineServerTest, ReplacementOfAnotherKindIsATypeMismatch) {
    const auto regExp = NewRegExp(u"a");
    const com::ComPtr<IRegExp2> other = NewRegExp();
    // Wraps a live object as the replacement by hand. The tag and the pointer are written straight
    // into the VARIANT, which takes no reference, so the count is raised separately; otherwise the
    // Variant and the ComPtr would both release the same one.
    com::Variant object;
    com::VARIANT* raw = object.put();
    raw->vt = com::VT_DISPATCH;
    raw->pdispVal = other.get();
    other->AddRef();  // the Variant owns this reference
    EXPECT_EQ(ReplaceOn(regExp.get(), u"a", object), com::MakeControlError(13));
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"Type mismatch");
}

}  // namespace
}  // namespace engine_com_test
