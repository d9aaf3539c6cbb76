/*
 * Checks the string and variant wrappers together with the C-style calls beneath them: lengths
 * that do not depend on terminators, null as the empty string, deep copies, and how Empty and Null
 * behave in addition and conversion to text.
 */
#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/exceptions.h"
#include "platform/com/variant.h"

using namespace com;

TEST(Bstr, KeepsEmbeddedNulsAndLoneSurrogates) {
    // The braced list gives five units including the NUL, and the unpaired surrogates would not
    // survive a pass through UTF-8 validation.
    const std::u16string text{u'a', u'\0', 0xD800, u'b', 0xDC00};
    Bstr b(text);
    EXPECT_EQ(SysStringLen(b.get()), 5u);
    EXPECT_EQ(b.view(), text);
    EXPECT_EQ(b.get()[5], u'\0') << "terminated after its length";
}

TEST(Bstr, NullIsTheEmptyString) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BstrView(nullptr), u"");
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    // The literal holds five units, but SysAllocString measures up to the first NUL and copies
    // two.
    BSTR zero = SysAllocString(u"ab\0cd");
    EXPECT_EQ(SysStringLen(zero), 2u) << "a zero-terminated source stops at its NUL";
    SysFreeString(zero);
}

TEST(Variant, CopyIsIndependentAndClearFreesTheText) {
    Variant text(u"abc");
    Variant copy = text;
    ASSERT_EQ(copy.vt(), VT_BSTR);
    // Different pointers show that the text was duplicated, so each variant can free its own.
    EXPECT_NE(copy.raw().bstrVal, text.raw().bstrVal);
    EXPECT_EQ(copy.ToText(), u"abc");
    VARIANT raw;
    // VariantCopy clears its destination first, so the raw variant must hold a valid type
    // beforehand.
    VariantInit(&raw);
    ASSERT_EQ(VariantCopy(&raw, &text.raw()), S_OK);
    EXPECT_EQ(VariantClear(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
}

TEST(Variant, AdditionAsTheResultLinesUseIt) {
    const Variant prefix(u"          [0] ");
    EXPECT_EQ((prefix + Variant(u"amet")).ToText(), u"          [0] amet");
    // Empty adds as "" on either side, whereas Null on either side makes the whole result Null.
    const Variant empty;
    const Variant withEmpty = prefix + empty;
    EXPECT_EQ(withEmpty.vt(), VT_BSTR);
    EXPECT_EQ(withEmpty.ToText(), u"          [0] ");
    EXPECT_EQ((empty + prefix).ToText(), u"          [0] ");
    EXPECT_EQ((prefix + Variant::Null()).vt(), VT_NULL);
    EXPECT_EQ((Variant::Null() + prefix).vt(), VT_NULL);
}

TEST(Variant, NullCannotBecomeText) {
    try {
        (void)(Variant(u"x") + Variant::Null()).ToText();
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(),
                  "Impossible de convertir le variant de type (Null) en type (String)");
    }
    // Empty, unlike Null, converts to "".
    EXPECT_EQ(Variant().ToText(), u"");
}
