/*
 * Checks the in-process COM runtime: initialisation counting, class registration, and creation
 * through both CoCreateInstance and CreateComObject. Apartment and ClassRegistration objects are
 * scoped, so their destructors undo the state and the tests can check behaviour before, during and
 * after.
 */
#include "platform/com/runtime.h"

#include <gtest/gtest.h>

#include "test_objects.h"

using namespace com;
using namespace testobjects;

namespace {

constexpr CLSID kGreeterClass = Guid("{ABCDEF01-2345-6789-ABCD-EF0123456789}");

// QueryInterface takes the caller's reference and the local pointer drops its own on return,
// leaving a count of 1. If the interface is not supported, that release destroys the object.
HRESULT MakeGreeter(IUnknown* outer, const IID& riid, void** object) {
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<Greeter> greeter = MakeObject<Greeter>();
    return greeter->QueryInterface(riid, object);
}

class Apartment {
  public:
    Apartment() : hr_(CoInitialize(nullptr)) {}
    ~Apartment() {
        // S_FALSE, the answer to a nested initialisation, is a success too and needs its own
        // CoUninitialize; a failed call must not be balanced.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    HRESULT result() const { return hr_; }

  private:
    HRESULT hr_;
};

}  // namespace

TEST(Runtime, InitialisationIsCountedPerThread) {
    ASSERT_FALSE(IsComInitialized());
    {
        Apartment outer;
        EXPECT_EQ(outer.result(), S_OK);
        Apartment inner;
        EXPECT_EQ(inner.result(), S_FALSE);
    }
    EXPECT_FALSE(IsComInitialized());
}

// The steps build on each other: each removes the cause of the previous failure, first by
// initialising the thread, then by registering the class, so the next error can show.
TEST(Runtime, CreateInstanceFailures) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               object.put_void()),
              CO_E_NOTINITIALIZED);
    Apartment apartment;
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                               object.put_void()),
              REGDB_E_CLASSNOTREG);
    ClassRegistration registration(kGreeterClass, MakeGreeter);
    // Any live object serves as the outer one, since the factory refuses every non-null outer. The
    // temporary from as() lives until the call ends.
    ComPtr<Greeter> outer = MakeObject<Greeter>();
    EXPECT_EQ(CoCreateInstance(kGreeterClass, outer.as<IUnknown>().get(),
                               CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IUnknown::iid,
                               object.put_void()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_INPROC_SERVER, IOther::iid,
                               object.put_void()),
              E_NOINTERFACE);
    // None of the four failures may leave a pointer behind.
    EXPECT_FALSE(object);
}

TEST(Runtime, CreateComObjectSucceedsOrExplainsWithTheClassId) {
    Apartment apartment;
    try {
        // Nothing is registered yet, so this must throw, with the class ID added to the system
        // text.
        CreateComObject(kGreeterClass);
        FAIL() << "no exception";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(e.Message(),
                  "Classe non enregistrée, ClassID: {ABCDEF01-2345-6789-ABCD-EF0123456789}");
    }
    {
        // The scope ends both the registration and the object, which lets the lines after it check
        // that the object is gone and creation fails again.
        ClassRegistration registration(kGreeterClass, MakeGreeter);
        ComPtr<IUnknown> object = CreateComObject(kGreeterClass);
        EXPECT_EQ(object.as<IGreeter>()->Greet(), 42);
    }
    EXPECT_EQ(liveObjects, 0);
    EXPECT_THROW(CreateComObject(kGreeterClass), EOleSysError) << "unregistered again";
}

TEST(Runtime, RegistrationRestoresTheDisplacedFactory) {
    Apartment apartment;
    int fakeCalls = 0;
    ClassRegistration real(kGreeterClass, MakeGreeter);
    {
        // Registered second for the same class, this factory hides the real one until the scope
        // ends.
        ClassRegistration fake(kGreeterClass, [&](IUnknown*, const IID&, void** out) {
            ++fakeCalls;
            *out = nullptr;
            return E_OUTOFMEMORY;
        });
        EXPECT_THROW(CreateComObject(kGreeterClass), EOleSysError);
    }
    // Exactly one call shows that the fake was used while registered, and the creation below that
    // the real factory is back.
    EXPECT_EQ(fakeCalls, 1);
    EXPECT_NO_THROW(CreateComObject(kGreeterClass));
}
