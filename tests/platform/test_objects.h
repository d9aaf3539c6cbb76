// Small test objects with a live-instance counter, to check reference counting.
#pragma once

#include "platform/com/early_bound_object.h"

namespace testobjects {

// Inline gives all including source files one shared counter. It is a plain int, so objects must
// not be created or released on several threads at once.
inline int liveObjects = 0;

struct IGreeter : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{11111111-2222-3333-4444-555555555555}");
    virtual int Greet() = 0;

  protected:
    // Protected and non-virtual, so nobody can delete through the interface; lifetime goes through
    // the reference count.
    ~IGreeter() = default;
};

struct IOther : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
    virtual int Other() = 0;

  protected:
    ~IOther() = default;
};

class Greeter final : public com::TEarlyBoundObject<IGreeter> {
  public:
    Greeter() { ++liveObjects; }
    ~Greeter() override { --liveObjects; }
    int Greet() override { return 42; }
};

// Its Greet answers 1 where Greeter answers 42, which tells the objects apart through the same
// interface.
class TwoFaced final : public com::TEarlyBoundObject<IOther, IGreeter> {
  public:
    TwoFaced() { ++liveObjects; }
    ~TwoFaced() override { --liveObjects; }
    int Greet() override { return 1; }
    int Other() override { return 2; }
};

}  // namespace testobjects
