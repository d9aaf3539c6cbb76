// The pattern and result objects over our real engine, registered as the program registers it.
#include <gtest/gtest.h>

#include "engine/com/server.h"
#include "platform/com/runtime.h"
#include "regex_layer/match_table.h"
#include "regex_layer/regex.h"
#include "regex_layer/regex_exception.h"

using namespace VBScriptRegex;
using com::ComPtr;

namespace {

constexpr char16_t kSample[] =
    u"Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod "
    u"tincidunt ut laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis "
    u"nostrud exerci tation ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat.";

// Each test gets a new fixture. The class is registered while the fixture is built, before SetUp
// starts COM, and the registration is given up only after TearDown has ended it. The objects a
// test holds as locals are gone before TearDown runs.
class RealEngine : public ::testing::Test {
  protected:
    // A failed assertion here makes the test framework skip the test body, so no pattern is
    // created without COM.
    void SetUp() override { ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr))); }
    void TearDown() override { com::CoUninitialize(); }

    std::unique_ptr<com::ClassRegistration> registration_ =
        vantello::engine::com_server::RegisterRegExpClass();
};

}  // namespace

TEST_F(RealEngine, WorkedExample) {
    // A blank, a word beginning with "a", at least one character outside a-z, then another word.
    // The gap may hold more than a blank: in " amet, consectetuer" it is the comma and the blank.
    ComPtr<IRegex> regex = Regex::Create(u"\\s(a[a-z]+)[^a-z]+([a-z]+)", {});
    ComPtr<IMatchCollection> matches = regex->ExecuteAll(kSample);
    const std::vector<std::array<std::u16string, 3>> expected = {
        {u" amet, consectetuer", u"amet", u"consectetuer"},
        {u" adipiscing elit", u"adipiscing", u"elit"},
        {u" aliquam erat", u"aliquam", u"erat"},
        {u" ad minim", u"ad", u"minim"},
        {u" aliquip ex", u"aliquip", u"ex"},
    };
    ASSERT_EQ(matches->GetCount(), 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        ComPtr<IMatch> match = matches->GetItem(i);
        const auto& row = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(match->GetValue(), row[0]);
        EXPECT_EQ(match->GetLength(), static_cast<std::int32_t>(row[0].size()));
        // Cuts the match out of the subject at the index given, which proves that the index counts
        // from 0 in the subject and includes the leading blank of the match.
        EXPECT_EQ(std::u16string_view(kSample).substr(
                      static_cast<std::size_t>(match->GetFirstIndex()), row[0].size()),
                  row[0]);
        ComPtr<ISubMatches> subs = match->GetSubMatches();
        ASSERT_EQ(subs->GetCount(), 2);
        EXPECT_EQ(subs->GetItem(0).ToText(), row[1]);
        EXPECT_EQ(subs->GetItem(1).ToText(), row[2]);
    }
}

TEST_F(RealEngine, ExecuteFindsTheFirstAndExecuteAllEveryMatch) {
    ComPtr<IRegex> regex = Regex::Create(u"a(x)?", {});
    // The three matches are "a", "ax" and "a". Execute on the same text stops after the first, yet
    // still answers with a collection, and no match gives an empty collection rather than an
    // error.
    EXPECT_EQ(regex->ExecuteAll(u"a ax a")->GetCount(), 3);
    EXPECT_EQ(regex->Execute(u"a ax a")->GetCount(), 1);
    EXPECT_EQ(regex->ExecuteAll(u"bbb")->GetCount(), 0);
    // Global is written per operation: Test after ExecuteAll still looks for one match.
    EXPECT_TRUE(regex->Test(u"..a"));
    EXPECT_FALSE(regex->Test(u"..."));
    // The collection and the match are temporaries that go at the end of this statement, so the
    // sub-match list must keep what it needs by itself.
    ComPtr<ISubMatches> subs = regex->Execute(u"a")->GetItem(0)->GetSubMatches();
    EXPECT_EQ(subs->GetItem(0).vt(), com::VT_EMPTY) << "a group that took no part";
    // The pattern has one group, so 0 is the only good index.
    EXPECT_THROW(subs->GetItem(1), com::EOleException) << "bad indexes are the engine's to refuse";
    EXPECT_THROW(regex->ExecuteAll(u"a")->GetItem(-1), com::EOleException);
}

TEST_F(RealEngine, SubMatchesTellWhereEachGroupStarts) {
    ComPtr<IRegex> regex = Regex::Create(u"(a)(a)(x)?", {});
    ComPtr<ISubMatches> subs = regex->ExecuteAll(u"baa")->GetItem(0)->GetSubMatches();
    // In "baa" the match starts at 1 and both groups hold the text "a". Searching for that text
    // would give 1 twice; the second group really starts at 2.
    EXPECT_EQ(subs->FirstIndexOf(0), 1);
    EXPECT_EQ(subs->FirstIndexOf(1), 2) << "the second group, not the first place of its text";
    // -1 is a definite answer, "no part in the match"; an engine that cannot tell places gives an
    // empty optional instead. Callers must keep the two apart.
    EXPECT_EQ(subs->FirstIndexOf(2), -1) << "a group that took no part";
    EXPECT_THROW(subs->FirstIndexOf(3), com::EOleException);
}

TEST_F(RealEngine, ReplaceAndReplaceAll) {
    ComPtr<IRegex> regex = Regex::Create(u"(o)", {});
    // $1 is the group and $& the whole match, both "o" here, so the brackets hold "oo". Only the
    // first "o" of the subject is replaced.
    EXPECT_EQ(regex->Replace(u"foo boo", u"[$1$&]"), u"f[oo]o boo");
    EXPECT_EQ(regex->ReplaceAll(u"foo boo", u"0"), u"f00 b00");
    EXPECT_EQ(regex->ReplaceAll(u"foo boo", u""), u"f b");
}

TEST_F(RealEngine, OptionsReachTheEngine) {
    ComPtr<IRegex> plain = Regex::Create(u"^b", {});
    EXPECT_FALSE(plain->GetIgnoreCase());
    EXPECT_FALSE(plain->GetMultiline());
    EXPECT_FALSE(plain->Test(u"a\nB"));
    ComPtr<IRegex> both = Regex::Create(u"^b", {roIgnoreCase, roMultiline});
    EXPECT_TRUE(both->GetIgnoreCase());
    EXPECT_TRUE(both->GetMultiline());
    // This match needs both switches: the "B" stands at the start of the second line, which only
    // Multiline accepts for ^, and it is a capital.
    EXPECT_TRUE(both->Test(u"a\nB"));
    EXPECT_EQ(both->GetPattern(), u"^b");
}

TEST_F(RealEngine, RejectedPatternsSurfaceAsRegexExceptions) {
    struct Row {
        const char16_t* pattern;
        std::uint32_t code;
        const char* message;
    };
    const Row rows[] = {
        {u"a(b", 0x800A139C, "Expected ')' in regular expression"},
        {u"a)", 0x800A1399, "Syntax error in regular expression"},
        {u"[a", 0x800A139B, "Expected ']' in regular expression"},
        {u"*a", 0x800A139A, "Unexpected quantifier"},
        {u"[z-a]", 0x800A139D, "Invalid range in character set"},
    };
    for (const Row& row : rows) {
        ComPtr<IRegex> regex = Regex::Create(row.pattern, {});  // accepted until it is used
        try {
            // The pattern is first judged here, so callers must expect a bad pattern to fail on
            // use and not on creation.
            regex->ExecuteAll(u"abc");
            ADD_FAILURE() << "no exception for " << row.message;
        } catch (const ERegexException& e) {
            EXPECT_EQ(e.Message(), row.message);
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), row.code);
        }
        // Failing once does not use the error up: the same object has to refuse its pattern again
        // on each later operation.
        EXPECT_THROW(regex->Test(u"abc"), ERegexException);
        EXPECT_THROW(regex->ReplaceAll(u"abc", u"x"), ERegexException);
    }
}

TEST_F(RealEngine, PatternFaultsCarryTheirOffsetBesideTheMessage) {
    struct Row {
        std::u16string pattern;
        std::int32_t offset;  // the offending character; the length for a missing ')' or ']'
        const char* message;
    };
    // Offsets count from 0 in UTF-16 units. In "a**" the second star is at 2; "[b-a]" points at
    // the "b" that opens the range; "x[a" lacks its bracket, so its length, 3, is given. The emoji
    // takes units 0 and 1, which puts the ")" after it at 2.
    const Row rows[] = {
        {u"(", 1, "Expected ')' in regular expression"},
        {u"a**", 2, "Unexpected quantifier"},
        {u"[b-a]", 1, "Invalid range in character set"},
        {u"ab)", 2, "Syntax error in regular expression"},
        {u"x[a", 3, "Expected ']' in regular expression"},
        {u"\U0001F600)", 2, "Syntax error in regular expression"},  // after a surrogate pair
    };
    for (const Row& row : rows) {
        ComPtr<IRegex> regex = Regex::Create(row.pattern, {});
        // The three operations take different ways into the engine, and each must carry the
        // offset.
        for (int operation = 0; operation < 3; ++operation) {
            try {
                if (operation == 0) regex->ExecuteAll(u"abc");
                if (operation == 1) regex->Test(u"abc");
                if (operation == 2) regex->ReplaceAll(u"abc", u"x");
                ADD_FAILURE() << "no exception for " << row.message;
            } catch (const ERegexException& e) {
                EXPECT_EQ(e.Message(), row.message);
                EXPECT_EQ(e.PatternOffset(), row.offset) << row.message << " op " << operation;
            }
        }
    }
    // A good pattern afterwards: no fault is left behind on the thread.
    EXPECT_EQ(Regex::Create(u"b", {})->ExecuteAll(u"abc")->GetCount(), 1);
}

// The collection's table: the same places as the objects per match tell, the subject searched,
// and valid for as long as the collection is held, after the pattern object is gone.
TEST_F(RealEngine, TheMatchTableHoldsThePlacesTheObjectsTell) {
    // Declared outside the block, so that the collection outlives the pattern object that made it.
    ComPtr<IMatchCollection> matches;
    {
        const ComPtr<IRegex> regex = Regex::Create(u"(a)(x)?|b", {});
        matches = regex->ExecuteAll(u"ab\U0001F600a");
    }
    const auto source = matches.try_as<IMatchTableSource>();
    ASSERT_TRUE(source);
    const std::optional<MatchTable> table = source->GetTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->subject, u"ab\U0001F600a");
    ASSERT_EQ(table->count, matches->GetCount());
    ASSERT_EQ(table->groupCount, 2);
    for (std::int32_t i = 0; i < table->count; ++i) {
        const ComPtr<IMatch> match = matches->GetItem(i);
        EXPECT_EQ(table->Start(i), match->GetFirstIndex());
        // End is exclusive, so the difference is the length. The matches are "a" at 0, "b" at 1
        // and "a" at 4, since the emoji between them takes two units.
        EXPECT_EQ(table->End(i) - table->Start(i), match->GetLength());
        EXPECT_EQ(table->Text(table->Start(i), table->End(i)), match->GetValue());
        const ComPtr<ISubMatches> subMatches = match->GetSubMatches();
        for (std::int32_t k = 0; k < 2; ++k)
            EXPECT_EQ(table->GroupStart(i, k), *subMatches->FirstIndexOf(k)) << i << "," << k;
    }
    EXPECT_EQ(table->GroupEnd(0, 0), 1);
    EXPECT_EQ(table->GroupStart(1, 0), -1);  // "b": neither group took part
}

// The collection hands its match objects out again once released (their sub-match lists too):
// an object still held keeps its own match, whatever is fetched meanwhile, and every reference
// goes in the end, so that the engine's results are freed.
TEST_F(RealEngine, RecycledResultObjectsKeepTheirMatchWhileHeld) {
    using vantello::engine::com_server::LiveObjectCount;
    ComPtr<IMatchCollection> matches = Regex::Create(u"(a)(x)?|b", {})->ExecuteAll(u"ab axb a");
    ASSERT_EQ(matches->GetCount(), 5);
    const std::u16string values[] = {u"a", u"b", u"ax", u"b", u"a"};

    // Kept as a bare address for comparison only: the match was released at the end of this
    // statement, so the pointer must not be followed.
    const IMatch* released = matches->GetItem(0).get();
    EXPECT_EQ(matches->GetItem(1).get(), released) << "a released match is handed out again";

    ComPtr<IMatch> first = matches->GetItem(0);
    // The match is released at once while its sub-match list stays held, so the list has to be
    // protected from reuse by its own reference.
    ComPtr<ISubMatches> thirdGroups = matches->GetItem(2)->GetSubMatches();
    for (std::int32_t i = 0; i < 5; ++i) {
        const ComPtr<IMatch> match = matches->GetItem(i);
        EXPECT_EQ(match->GetValue(), values[i]) << i;
        const ComPtr<ISubMatches> groups = match->GetSubMatches();
        // Matches 0, 2 and 4 come from the "a" branch, where the first group has a text; 1 and 3
        // come from "b", where it took no part. A recycled list still showing the match before
        // would fail here.
        EXPECT_EQ(groups->GetItem(0).vt(), i % 2 == 0 ? com::VT_BSTR : com::VT_EMPTY) << i;
        EXPECT_EQ(first->GetValue(), u"a") << "a held match is never moved";
        EXPECT_EQ(first->GetFirstIndex(), 0);
        EXPECT_EQ(thirdGroups->GetItem(1).ToText(), u"x") << "nor a held sub-match list";
        // "ab axb a" has its "ax" at index 3, and that must hold while other matches are fetched.
        EXPECT_EQ(thirdGroups->FirstIndexOf(0), 3);
    }
    // A match held while its sub-match list is asked for twice: two lists, both its own.
    ComPtr<ISubMatches> once = first->GetSubMatches();
    ComPtr<ISubMatches> twice = first->GetSubMatches();
    // The first list is still held, so it may not be handed out again, even for the same match.
    EXPECT_NE(once.get(), twice.get());
    EXPECT_EQ(twice->GetItem(0).ToText(), u"a");
    EXPECT_THROW(twice->GetItem(2), com::EOleException) << "the engine refuses bad indexes";

    matches.reset();
    EXPECT_EQ(first->GetLength(), 1) << "a held match outlives its collection";
    EXPECT_EQ(thirdGroups->GetItem(0).ToText(), u"a");
    // Four result objects are still held, one match and three sub-match lists, and they share this
    // single engine object.
    EXPECT_EQ(LiveObjectCount(), 1u) << "the engine's collection, held for its places";
    first.reset();
    thirdGroups.reset();
    EXPECT_EQ(LiveObjectCount(), 1u) << "the sub-match lists still hold it";
    once.reset();
    twice.reset();
    EXPECT_EQ(LiveObjectCount(), 0u);
}
