// Small test objects with a live-instance counter, to check reference counting.
#pragma once

#include "platform/com/interfaced_object.h"

namespace testobjects {

inline int liveObjects = 0;

struct IGreeter : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{11111111-2222-3333-4444-555555555555}");
    virtual int Greet() = 0;

protected:
    ~IGreeter() = default;
};

struct IOther : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
    virtual int Other() = 0;

protected:
    ~IOther() = default;
};

class Greeter final : public com::TInterfacedObject<IGreeter> {
public:
    Greeter() { ++liveObjects; }
    ~Greeter() override { --liveObjects; }
    int Greet() override { return 42; }
    com::HRESULT GetTypeInfoCount(unsigned*) override { return com::E_NOTIMPL; }
    com::HRESULT GetTypeInfo(unsigned, com::LCID, void**) override { return com::E_NOTIMPL; }
    com::HRESULT GetIDsOfNames(const com::IID&, char16_t**, unsigned, com::LCID,
                               com::DISPID*) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DISPID, const com::IID&, com::LCID, std::uint16_t, void*, void*, void*,
                        unsigned*) override {
        return com::E_NOTIMPL;
    }
};

class TwoFaced final : public com::TInterfacedObject<IOther, IGreeter> {
public:
    TwoFaced() { ++liveObjects; }
    ~TwoFaced() override { --liveObjects; }
    int Greet() override { return 1; }
    int Other() override { return 2; }
    com::HRESULT GetTypeInfoCount(unsigned*) override { return com::E_NOTIMPL; }
    com::HRESULT GetTypeInfo(unsigned, com::LCID, void**) override { return com::E_NOTIMPL; }
    com::HRESULT GetIDsOfNames(const com::IID&, char16_t**, unsigned, com::LCID,
                               com::DISPID*) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DISPID, const com::IID&, com::LCID, std::uint16_t, void*, void*, void*,
                        unsigned*) override {
        return com::E_NOTIMPL;
    }
};

}  // namespace testobjects
