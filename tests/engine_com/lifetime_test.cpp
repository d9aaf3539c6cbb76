// The class factory and object lifetimes of the COM server: what the factory answers, reference
// counts, and result objects that outlive the objects they came from.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace engine_com_test {
namespace {

// AddRef and Release answer the new count: together they read it without changing it.
com::ULONG RefCountOf(com::IUnknown* object) {
    // The order matters: with a single reference held, calling Release first would destroy the
    // object. After AddRef the count is one too high, and Release answers the count as it was
    // before the call.
    object->AddRef();
    return object->Release();
}

struct InterfaceCase {
    const char* name;
    com::IID iid;
    com::HRESULT expected;
};

// The class factory makes RegExp objects only; matches, collections and sub-match lists come from
// Execute and the results it hands out, so asking the factory for their interfaces must fail.
TEST_F(EngineServerTest, FactoryAnswersTheRegExpInterfacesOnly) {
    const InterfaceCase cases[] = {
        {"IUnknown", com::IUnknown::iid, com::S_OK},
        {"IDispatch", com::IDispatch::iid, com::S_OK},
        {"IRegExp2", IRegExp2::iid, com::S_OK},
        {"IMatch2", IMatch2::iid, com::E_NOINTERFACE},
        {"IMatchCollection2", IMatchCollection2::iid, com::E_NOINTERFACE},
        {"ISubMatches", ISubMatches::iid, com::E_NOINTERFACE},
    };
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        com::ComPtr<com::IUnknown> object;
        // One IUnknown pointer can receive any of the requested interfaces, since every COM
        // interface begins with the methods of IUnknown.
        EXPECT_EQ(com::CoCreateInstance(kRegExpClassId, nullptr, com::CLSCTX_INPROC_SERVER, c.iid,
                                        object.put_void()),
                  c.expected);
        EXPECT_EQ(bool(object), c.expected == com::S_OK);
        if (object) {
            EXPECT_EQ(RefCountOf(object.get()), 1u) << "one reference, the caller's";
        }
        // Has to come before the count: a successful case still holds its object here, and the
        // next case must start from zero.
        object.reset();
        EXPECT_EQ(LiveObjectCount(), 0u) << "a refused query leaves no object behind";
    }
}

// COM lets an aggregated object be asked for IUnknown only, and that is what is asked for here, so
// the outer object is the one reason for the refusal. The live object counted at the end is that
// outer object.
TEST_F(EngineServerTest, FactoryRefusesAggregation) {
    const auto outer = NewRegExp();
    com::ComPtr<com::IUnknown> object;
    EXPECT_EQ(com::CoCreateInstance(kRegExpClassId, outer.get(), com::CLSCTX_INPROC_SERVER,
                                    com::IUnknown::iid, object.put_void()),
              com::CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(object);
    EXPECT_EQ(LiveObjectCount(), 1u);
}

// RegExp, collection, match and sub-match list are separate objects, so QueryInterface on one must
// not lead to another; the way from one to the next is through its methods.
TEST_F(EngineServerTest, ResultObjectsAnswerTheirOwnInterfaceOnly) {
    const auto regExp = NewRegExp(u"(a)");
    const auto matches = ExecuteOn(regExp.get(), u"a");
    const auto match = ItemOf(matches.get(), 0);
    const auto subs = SubMatchesOf(match.get());
    EXPECT_FALSE(matches.try_as<IMatch2>());
    EXPECT_FALSE(matches.try_as<IRegExp2>());
    EXPECT_FALSE(match.try_as<IMatchCollection2>());
    EXPECT_FALSE(match.try_as<ISubMatches>());
    EXPECT_FALSE(match.try_as<ISubMatchPlaces>());
    EXPECT_TRUE(subs.try_as<ISubMatchPlaces>()) << "sub-match lists also tell places";
    EXPECT_FALSE(subs.try_as<IMatch2>());
    EXPECT_TRUE(subs.try_as<com::IDispatch>());
    EXPECT_FALSE(regExp.try_as<IMatch2>());
}

TEST_F(EngineServerTest, EachResultHandedOutHasOneReference) {
    const auto regExp = NewRegExp(u"(a)", true);
    EXPECT_EQ(RefCountOf(regExp.get()), 1u);
    const auto matches = ExecuteOn(regExp.get(), u"aa");
    EXPECT_EQ(RefCountOf(matches.get()), 1u);
    EXPECT_EQ(RefCountOf(regExp.get()), 1u) << "a collection holds no reference to the RegExp";
    EXPECT_EQ(LiveObjectCount(), 2u);

    // The live count runs from 2 (RegExp and collection) to 4 with two match objects for the same
    // index, and back to 3 when one of them is released.
    com::ComPtr<com::IDispatch> first, again;
    ASSERT_EQ(matches->get_Item(0, first.put()), com::S_OK);
    ASSERT_EQ(matches->get_Item(0, again.put()), com::S_OK);
    EXPECT_NE(first.get(), again.get()) << "every get_Item makes a new match";
    EXPECT_EQ(RefCountOf(first.get()), 1u);
    EXPECT_EQ(LiveObjectCount(), 4u);
    again.reset();
    EXPECT_EQ(LiveObjectCount(), 3u);

    com::ComPtr<com::IDispatch> subs;
    // The IMatch2 pointer is a temporary that gives its reference back at the end of the
    // statement, so the only addition to the live count is the sub-match list, from 3 to 4.
    ASSERT_EQ(first.as<IMatch2>()->get_SubMatches(subs.put()), com::S_OK);
    EXPECT_EQ(RefCountOf(subs.get()), 1u);
    EXPECT_EQ(LiveObjectCount(), 4u);
}

// Each step releases the parent and then uses the child: RegExp, collection, match, sub-match
// list. A live count of 1 after each release shows that the child does not keep its parent object
// alive.
TEST_F(EngineServerTest, ResultsOutliveTheObjectsTheyCameFrom) {
    com::ComPtr<IRegExp2> regExp = NewRegExp(uR"(\s(a[a-z]+)(x)?)", true);
    com::ComPtr<IMatchCollection2> matches = ExecuteOn(regExp.get(), u"lorem amet ipsum aliquam");
    regExp.reset();
    EXPECT_EQ(LiveObjectCount(), 1u) << "the RegExp object went; the collection stays";

    com::ComPtr<IMatch2> second = ItemOf(matches.get(), 1);
    matches.reset();
    EXPECT_EQ(LiveObjectCount(), 1u);
    com::ComPtr<ISubMatches> subs = SubMatchesOf(second.get());
    // Read once the collection is gone. In "lorem amet ipsum aliquam" the second match begins with
    // the space at 16, and (x)? takes no part, hence the nullopt.
    EXPECT_EQ(Read(second.get()),
              (MatchView{16, u" aliquam", {std::u16string(u"aliquam"), std::nullopt}}));

    second.reset();
    EXPECT_EQ(LiveObjectCount(), 1u);
    com::Variant group;
    ASSERT_EQ(subs->get_Item(0, group.put()), com::S_OK);
    EXPECT_EQ(group.ToText(), u"aliquam") << "the sub-match list keeps the shared result alive";
    subs.reset();
    EXPECT_EQ(LiveObjectCount(), 0u);
}

TEST_F(EngineServerTest, ObjectsOutliveTheRegistration) {
    auto registration = RegisterRegExpClass();  // a second one on top of the fixture's
    com::ComPtr<IRegExp2> regExp = NewRegExp(u"b");
    // Dropped while the object made under it is still in use; Execute must work on it all the
    // same.
    registration.reset();
    EXPECT_EQ(Execute(regExp.get(), u"abc"), (std::vector<MatchView>{{1, u"b", {}}}));
}

}  // namespace
}  // namespace engine_com_test
