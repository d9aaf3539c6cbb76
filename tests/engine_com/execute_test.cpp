// Execute through the COM server: which matches, their values and offsets, sub-matches, and the
// rules for indexes and out-parameters of the result objects.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace engine_com_test {
namespace {

// Offsets expected of this text count UTF-16 units from 0 and run on across the three joined
// literals, so changing one character shifts every expected offset after it. For example, "Lorem
// ipsum dolor sit" fills units 0 to 20, which puts the space before "amet" at 21.
constexpr std::u16string_view kSampleText =
    u"Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod "
    u"tincidunt ut laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis "
    u"nostrud exerci tation ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat.";

// Wraps a group's text as a value that is present, even when it is the empty string: Text(u"")
// means the group matched nothing, which must not compare equal to kEmpty.
std::optional<std::u16string> Text(std::u16string_view text) {
    return std::u16string(text);
}
// Stands for a group that took no part in the match, not for an empty text.
const std::optional<std::u16string> kEmpty = std::nullopt;

// A match takes in the whitespace before its first word, and the next search goes on where the
// last match ended. " amet, consectetuer" starts at 21 and is 19 units long, so it ends at 40, and
// the space at 40 opens the second match. [^a-z]+ is what bridges both the ", " there and the
// single spaces in the other matches.
TEST_F(EngineServerTest, WorkedExampleGivesItsFiveMatches) {
    const auto regExp = NewRegExp(uR"(\s(a[a-z]+)[^a-z]+([a-z]+))", /*global=*/true);
    const std::vector<MatchView> expected = {
        {21, u" amet, consectetuer", {Text(u"amet"), Text(u"consectetuer")}},
        {40, u" adipiscing elit", {Text(u"adipiscing"), Text(u"elit")}},
        {121, u" aliquam erat", {Text(u"aliquam"), Text(u"erat")}},
        {157, u" ad minim", {Text(u"ad"), Text(u"minim")}},
        {239, u" aliquip ex", {Text(u"aliquip"), Text(u"ex")}},
    };
    const std::vector<MatchView> found = Execute(regExp.get(), kSampleText);
    EXPECT_EQ(found, expected);
    for (const MatchView& m : found)  // the offsets point at the values in the subject
        EXPECT_EQ(kSampleText.substr(std::size_t(m.firstIndex), m.value.size()), m.value);
}

// The cases fill this by position, so the three flags must stay in the order global, ignoreCase,
// multiline: swapping two would still compile. Pattern and subject are views that own nothing, so
// they need string literals, which last as long as the program; the expected matches own their
// texts.
struct ExecuteCase {
    const char* name;
    std::u16string_view pattern;
    bool global, ignoreCase, multiline;
    std::u16string_view subject;
    std::vector<MatchView> expected;
};
// GoogleTest finds this by argument-dependent lookup and uses it when it prints a parameter;
// without it a failing case would show up as a dump of the struct's bytes.
void PrintTo(const ExecuteCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in ::testing::Test a
// second time beside the one from the fixture.
class ExecuteTable : public EngineServerTest, public ::testing::WithParamInterface<ExecuteCase> {};

// Comparing the whole vectors checks the number of matches and their order as well as offsets,
// values and sub-matches.
TEST_P(ExecuteTable, FindsTheExpectedMatches) {
    const ExecuteCase& c = GetParam();
    const auto regExp = NewRegExp(c.pattern, c.global, c.ignoreCase, c.multiline);
    EXPECT_EQ(Execute(regExp.get(), c.subject), c.expected);
}

// The lambda turns each name into part of the test's name, so names must be unique and hold only
// letters, digits and underscores. After an empty match the search moves on by one unit: a* on
// "baa" is empty at 0, takes "aa" from 1 to 3, then is empty once more at the end, 3. In the same
// way the empty pattern gives 4 + 1 matches on "test". The case with a NUL passes explicit
// lengths, because a view made from the bare pointer would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecuteTable,
    ::testing::Values(
        ExecuteCase{"NotGlobalTakesTheFirstOnly",
                    u"a(.)",
                    false,
                    false,
                    false,
                    u"ab ac ad",
                    {{0, u"ab", {Text(u"b")}}}},
        ExecuteCase{"GlobalTakesAll",
                    u"a(.)",
                    true,
                    false,
                    false,
                    u"ab ac ad",
                    {{0, u"ab", {Text(u"b")}}, {3, u"ac", {Text(u"c")}}, {6, u"ad", {Text(u"d")}}}},
        ExecuteCase{"NoMatchIsAnEmptyCollection", u"z", true, false, false, u"abc", {}},
        ExecuteCase{"EmptyPatternMatchesAtEveryPositionAndTheEnd",
                    u"",
                    true,
                    false,
                    false,
                    u"test",
                    {{0, u"", {}}, {1, u"", {}}, {2, u"", {}}, {3, u"", {}}, {4, u"", {}}}},
        ExecuteCase{"EmptySubjectEmptyPattern", u"", true, false, false, u"", {{0, u"", {}}}},
        ExecuteCase{"EmptyMatchNotTakenTwiceAtOnePlace",
                    u"a*",
                    true,
                    false,
                    false,
                    u"baa",
                    {{0, u"", {}}, {1, u"aa", {}}, {3, u"", {}}}},
        ExecuteCase{"GroupThatTookNoPartIsEmpty",
                    u"(a)|(b)",
                    true,
                    false,
                    false,
                    u"ba",
                    {{0, u"b", {kEmpty, Text(u"b")}}, {1, u"a", {Text(u"a"), kEmpty}}}},
        ExecuteCase{"GroupThatMatchedNothingIsEmptyText",
                    u"x(a*)",
                    false,
                    false,
                    false,
                    u"x",
                    {{0, u"x", {Text(u"")}}}},
        ExecuteCase{
            "IgnoreCase", u"AB", true, true, false, u"ab aB", {{0, u"ab", {}}, {3, u"aB", {}}}},
        ExecuteCase{"CaseMattersByDefault", u"AB", true, false, false, u"ab AB", {{3, u"AB", {}}}},
        ExecuteCase{"MultilineAnchors",
                    u"^\\w",
                    true,
                    false,
                    true,
                    u"ab\ncd",
                    {{0, u"a", {}}, {3, u"c", {}}}},
        ExecuteCase{"SingleLineAnchors", u"^\\w", true, false, false, u"ab\ncd", {{0, u"a", {}}}},
        ExecuteCase{"LoneSurrogatesAndNulPassThrough",
                    u"[^a]+",
                    true,
                    false,
                    false,
                    std::u16string_view(u"a\xD800\0", 3),
                    {{1, std::u16string(u"\xD800\0", 2), {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A global search of "foo" finds the o at 1 and at 2. The second call must find both again, so no
// position may carry over from the first. Clearing Global on the same object then has to take
// effect at the next Execute, which leaves one match.
TEST_F(EngineServerTest, ResultsDoNotDependOnEarlierCalls) {
    const auto regExp = NewRegExp(u"o", true);
    const auto first = Execute(regExp.get(), u"foo");
    EXPECT_EQ(Execute(regExp.get(), u"foo"), first);
    ASSERT_EQ(regExp->put_Global(com::VARIANT_FALSE), com::S_OK);
    EXPECT_EQ(Execute(regExp.get(), u"foo").size(), 1u);
}

// "ab ab" gives two matches and the pattern has two groups, so valid indexes are 0 and 1 for both
// objects, and the same bad values serve for both: -1 and 2 lie just outside the range, the INT32
// limits at its extremes.
TEST_F(EngineServerTest, IndexesOutsideTheRangeFailWithInvalidArg) {
    const auto regExp = NewRegExp(u"(a)(b)", true);
    const auto matches = ExecuteOn(regExp.get(), u"ab ab");
    const auto subs = SubMatchesOf(ItemOf(matches.get(), 0).get());
    for (const std::int32_t bad : {-1, 2, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(bad);
        com::ComPtr<com::IDispatch> match;
        EXPECT_EQ(matches->get_Item(bad, match.put()), com::E_INVALIDARG);
        EXPECT_FALSE(match);
        auto info = TakeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, u"Invalid procedure call or argument");
        EXPECT_EQ(info->source, kErrorSource);

        // Starts out holding text, so that VT_EMPTY afterwards shows the failing call itself reset
        // the out-parameter.
        com::Variant item(u"left over");
        EXPECT_EQ(subs->get_Item(bad, item.put()), com::E_INVALIDARG);
        EXPECT_EQ(item.vt(), com::VT_EMPTY);
        // Fetched again after the second failing call, since each of the two objects has to report
        // the error itself.
        info = TakeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, u"Invalid procedure call or argument");
    }
}

// ISubMatchPlaces tells each group's offset in the subject, which the texts alone cannot.
TEST_F(EngineServerTest, SubMatchPlacesGiveEachGroupsOffset) {
    // The match field picks which match of the global search is looked at; firstIndexes holds one
    // offset per group, in group order.
    struct Case {
        std::u16string_view pattern, subject;
        std::int32_t match;
        std::vector<std::int32_t> firstIndexes;
    };
    // Offsets count from the start of the subject, not of the match: in "ab ab" the second match
    // starts at 3 and its b is at 4, not 1. In "xabax" both groups hold "x", and only the offsets
    // 0 and 4 tell them apart: \w* first runs to the end, then gives back one unit for the last
    // group.
    const Case cases[] = {
        {u"(a)(a)", u"aa", 0, {0, 1}},
        {u"(\\w)\\w*(\\w)", u"xabax", 0, {0, 4}},
        {u"a(x)?(b)", u"ab ab", 1, {-1, 4}},  // a group that took no part: -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
        const auto regExp = NewRegExp(c.pattern, true);
        // The collection and the match are temporaries released at the end of this statement; from
        // here on the sub-match list has to stand on its own.
        const auto subs =
            SubMatchesOf(ItemOf(ExecuteOn(regExp.get(), c.subject).get(), c.match).get());
        const auto places = subs.try_as<ISubMatchPlaces>();
        ASSERT_TRUE(places);
        for (std::size_t i = 0; i < c.firstIndexes.size(); ++i) {
            // Neither a real offset nor the -1 of a group that took no part, so a call that wrote
            // nothing would be noticed.
            std::int32_t firstIndex = -2;
            EXPECT_EQ(places->get_FirstIndex(std::int32_t(i), &firstIndex), com::S_OK);
            EXPECT_EQ(firstIndex, c.firstIndexes[i]) << "group " << i;
        }
    }

    const auto regExp = NewRegExp(u"(a)(b)");
    const auto places =
        SubMatchesOf(ItemOf(ExecuteOn(regExp.get(), u"ab").get(), 0).get()).as<ISubMatchPlaces>();
    for (const std::int32_t bad : {-1, 2, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(bad);
        // A failing call must still overwrite this with -1. A group that took no part gives -1
        // too, so only the result code tells the two apart.
        std::int32_t firstIndex = 7;
        EXPECT_EQ(places->get_FirstIndex(bad, &firstIndex), com::E_INVALIDARG);
        EXPECT_EQ(firstIndex, -1);
        const auto info = TakeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, u"Invalid procedure call or argument");
    }
    EXPECT_EQ(places->get_FirstIndex(0, nullptr), com::E_POINTER);
}

// A search without a match still hands out a collection object; with a count of 0, even index 0 is
// out of range.
TEST_F(EngineServerTest, EmptyCollectionHasNoItemZero) {
    const auto regExp = NewRegExp(u"z", true);
    const auto matches = ExecuteOn(regExp.get(), u"abc");
    com::ComPtr<com::IDispatch> match;
    EXPECT_EQ(matches->get_Item(0, match.put()), com::E_INVALIDARG);
}

// The list object exists even without groups: the whole match is not counted as a sub-match, so
// the count is 0 and index 0 fails.
TEST_F(EngineServerTest, PatternWithoutGroupsHasNoSubMatches) {
    const auto regExp = NewRegExp(u"b");
    const auto subs = SubMatchesOf(ItemOf(ExecuteOn(regExp.get(), u"abc").get(), 0).get());
    std::int32_t count = -1;
    EXPECT_EQ(subs->get_Count(&count), com::S_OK);
    EXPECT_EQ(count, 0);
    com::Variant item;
    EXPECT_EQ(subs->get_Item(0, item.put()), com::E_INVALIDARG);
}

// Every other argument is valid (index 0 exists in both lists), so the null out-pointer is the
// only reason left for a call to fail.
TEST_F(EngineServerTest, NullOutPointersFailWithEPointer) {
    const auto regExp = NewRegExp(u"(a)", true);
    const com::Bstr subject(u"a");
    const auto matches = ExecuteOn(regExp.get(), subject.view());
    const auto match = ItemOf(matches.get(), 0);
    const auto subs = SubMatchesOf(match.get());
    com::VARIANT replacement;
    // A raw VARIANT starts with an indeterminate type tag; this makes it VT_EMPTY before it is
    // passed to Replace by value.
    com::VariantInit(&replacement);
    EXPECT_EQ(regExp->get_Pattern(nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->get_IgnoreCase(nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->get_Global(nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->get_Multiline(nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->Execute(subject.get(), nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->Test(subject.get(), nullptr), com::E_POINTER);
    EXPECT_EQ(regExp->Replace(subject.get(), replacement, nullptr), com::E_POINTER);
    EXPECT_EQ(matches->get_Item(0, nullptr), com::E_POINTER);
    EXPECT_EQ(matches->get_Count(nullptr), com::E_POINTER);
    EXPECT_EQ(match->get_Value(nullptr), com::E_POINTER);
    EXPECT_EQ(match->get_FirstIndex(nullptr), com::E_POINTER);
    EXPECT_EQ(match->get_Length(nullptr), com::E_POINTER);
    EXPECT_EQ(match->get_SubMatches(nullptr), com::E_POINTER);
    EXPECT_EQ(subs->get_Item(0, nullptr), com::E_POINTER);
    EXPECT_EQ(subs->get_Count(nullptr), com::E_POINTER);
}

// All four kinds of object can be used as IDispatch, yet the four methods it adds to IUnknown
// answer E_NOTIMPL. Callers have to go through the typed interface methods, as the other tests do.
TEST_F(EngineServerTest, LateBindingIsNotImplemented) {
    const auto regExp = NewRegExp(u"a");
    const auto matches = ExecuteOn(regExp.get(), u"a");
    const auto match = ItemOf(matches.get(), 0);
    const auto subs = SubMatchesOf(match.get());
    // The list's type is spelled out because the four smart pointers give pointers to different
    // interfaces, from which a bare braced list could not deduce one element type.
    for (com::IDispatch* object : std::initializer_list<com::IDispatch*>{
             regExp.get(), matches.get(), match.get(), subs.get()}) {
        unsigned count = 7;
        void* typeInfo = nullptr;
        com::DISPID id = 0;
        EXPECT_EQ(object->GetTypeInfoCount(&count), com::E_NOTIMPL);
        EXPECT_EQ(object->GetTypeInfo(0, 0, &typeInfo), com::E_NOTIMPL);
        EXPECT_EQ(object->GetIDsOfNames(com::IID{}, nullptr, 0, 0, &id), com::E_NOTIMPL);
        EXPECT_EQ(object->Invoke(0, com::IID{}, 0, 0, nullptr, nullptr, nullptr, nullptr),
                  com::E_NOTIMPL);
    }
}

}  // namespace
}  // namespace engine_com_test
