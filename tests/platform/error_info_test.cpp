/*
 * Checks how failure details travel: ReportError stores a description and source, GetErrorInfo
 * takes them, and OleCheck turns a failing HRESULT into an EOleException carrying the code,
 * message, source and call name. Message trimming is checked both through OleCheck and directly.
 */
#include "platform/com/error_info.h"

#include <gtest/gtest.h>

#include "platform/com/exceptions.h"
#include "platform/com/messages.h"
#include "platform/com/ole_check.h"
#include "platform/com/runtime.h"

using namespace com;

namespace {

// Returns the exception by value so a test can examine several fields of one failure. A code that
// OleCheck accepts becomes a runtime_error, which fails the test.
EOleException CatchOleCheck(HRESULT hr) {
    try {
        OleCheck(hr, "ITest::Call");
    } catch (const EOleException& e) {
        return e;
    }
    throw std::runtime_error("OleCheck did not throw");
}

}  // namespace

TEST(ErrorInfo, RoundTripAndTakenOnce) {
    ReportError(E_FAIL, u"Source", u"Something failed");
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr text;
    info->GetDescription(text.put());
    EXPECT_EQ(text.view(), u"Something failed");
    info->GetSource(text.put());
    EXPECT_EQ(text.view(), u"Source");
    ComPtr<IErrorInfo> again;
    // The first call took the stored object, so a second finds none and answers S_FALSE, which is
    // still a success code.
    EXPECT_EQ(GetErrorInfo(0, again.put()), S_FALSE);
    EXPECT_FALSE(again);
}

TEST(OleCheck, SuccessCodesPassAndFailuresCarryTheWholeCode) {
    EXPECT_NO_THROW(OleCheck(S_OK, "x"));
    EXPECT_NO_THROW(OleCheck(S_FALSE, "x"));
    ReportError(MakeControlError(5017), u"src", u"Syntax error in regular expression");
    const EOleException e = CatchOleCheck(MakeControlError(5017));
    // 5017 is 0x1399, placed in the low word under 0x800A0000.
    EXPECT_EQ(e.ErrorCode(), static_cast<HRESULT>(0x800A1399));
    EXPECT_EQ(e.Message(), "Syntax error in regular expression");
    EXPECT_EQ(e.Source(), "src");
    EXPECT_EQ(e.Origin(), "ITest::Call");
}

TEST(OleCheck, MessageRules) {
    struct Row {
        const char16_t* description;  // null: no error info at all
        HRESULT hr;
        const char* expected;
    };
    // A usable description wins, then the system text for the code, then a generic text with the
    // code in hex. Trimming removes a whole mixed run of stops and blanks, but keeps stops inside
    // the text.
    const Row rows[] = {
        {u"Trailing junk. \t\r\n. ", E_FAIL, "Trailing junk"},
        {u"Keeps inner. dots", E_FAIL, "Keeps inner. dots"},
        {u" ...\n", E_INVALIDARG, "Paramètre incorrect"},  // empty after trimming → system text
        {nullptr, E_NOINTERFACE, "Interface non prise en charge"},
        {nullptr, MakeHResult(0x80001234), "Erreur OLE 80001234"},
        {u"", MakeControlError(5017), "Erreur OLE 800A1399"},
    };
    for (const Row& row : rows) {
        // Null rows report nothing, so they also rely on the previous OleCheck having consumed its
        // error info; a leftover description would show up in their message.
        if (row.description) ReportError(row.hr, u"", row.description);
        EXPECT_EQ(CatchOleCheck(row.hr).Message(), row.expected);
    }
}

TEST(Messages, TrimRemovesOnlyTrailingBlanksControlsAndStops) {
    // The stop between 'a' and 'b' stays, because trimming ends at the first character from the
    // right that is neither blank, control nor stop.
    EXPECT_EQ(TrimMessage("a.b. .\x01"), "a.b");
    EXPECT_EQ(TrimMessage("  lead"), "  lead");
    EXPECT_EQ(TrimMessage("...."), "");
    EXPECT_EQ(TrimMessage("(x)"), "(x)");
}
