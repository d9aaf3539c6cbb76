/*
 * Checks reference counting and interface queries with the small test objects. ComPtr copies,
 * moves, attaches and detaches are followed through RefCount, and the global liveObjects shows
 * when an object is really destroyed. Because that counter is shared, each test has to release
 * what it creates.
 */
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "test_objects.h"

using namespace com;
using namespace testobjects;

TEST(TInterfacedObject, LivesExactlyAsLongAsItsReferences) {
    ASSERT_EQ(liveObjects, 0);
    {
        ComPtr<Greeter> first = MakeObject<Greeter>();
        EXPECT_EQ(first->RefCount(), 1u);
        ComPtr<Greeter> copy = first;
        EXPECT_EQ(first->RefCount(), 2u);
        // Moving hands over the reference and empties the source, so the count stays at 2.
        ComPtr<Greeter> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(first->RefCount(), 2u);
        ComPtr<IGreeter> asInterface = first.as<IGreeter>();
        EXPECT_EQ(first->RefCount(), 3u);
        // With these two gone, the count of 3 falls to 1, held by the interface pointer alone.
        moved.reset();
        first.reset();
        EXPECT_EQ(liveObjects, 1) << "the interface reference still holds it";
        EXPECT_EQ(asInterface->Greet(), 42);
    }
    EXPECT_EQ(liveObjects, 0);
}

TEST(TInterfacedObject, AttachAndDetachDoNotCount) {
    // detach gives up ownership without releasing, so the raw pointer carries the one reference
    // until attach adopts it.
    Greeter* raw = MakeObject<Greeter>().detach();
    EXPECT_EQ(raw->RefCount(), 1u);
    ComPtr<Greeter> owner;
    owner.attach(raw);
    EXPECT_EQ(raw->RefCount(), 1u);
    owner.reset();
    EXPECT_EQ(liveObjects, 0);
}

TEST(TInterfacedObject, QueryRules) {
    ComPtr<Greeter> greeter = MakeObject<Greeter>();
    // Own interface, its base chain and IUnknown answer; anything else does not.
    EXPECT_TRUE(greeter.try_as<IGreeter>());
    EXPECT_TRUE(greeter.try_as<IDispatch>());
    // COM identity requires that IUnknown be the same pointer whichever interface it is asked
    // through.
    ComPtr<IUnknown> identity1 = greeter.try_as<IUnknown>();
    ComPtr<IUnknown> identity2 = greeter.as<IGreeter>().try_as<IUnknown>();
    EXPECT_EQ(identity1.get(), identity2.get()) << "one IUnknown identity";
    // Starts as a non-null value so the check below proves that a failed query clears the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(greeter->QueryInterface(IOther::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(greeter->QueryInterface(IGreeter::iid, nullptr), E_POINTER);
    EXPECT_THROW(greeter.as<IOther>(), EIntfCastError);
    // Both identity pointers hold references, so they must go before the count can be back at 1.
    identity1.reset();
    identity2.reset();
    EXPECT_EQ(greeter->RefCount(), 1u) << "failed queries leave no reference behind";
}

TEST(TInterfacedObject, SeveralInterfacesShareOneCount) {
    {
        // The temporary TwoFaced pointer is released at the end of this statement, so the object
        // now lives through IOther alone.
        ComPtr<IOther> other = MakeObject<TwoFaced>().as<IOther>();
        ComPtr<IGreeter> greeter = other.as<IGreeter>();
        EXPECT_EQ(other->Other(), 2);
        EXPECT_EQ(greeter->Greet(), 1);
        EXPECT_EQ(other.try_as<IUnknown>().get(), greeter.try_as<IUnknown>().get());
    }
    EXPECT_EQ(liveObjects, 0);
}
