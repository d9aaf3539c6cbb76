// The base of every object of the engine's COM server: reference counting from the runtime, the
// four late-binding members of IDispatch answered with E_NOTIMPL (clients bind through the
// interface tables), and a process-wide count of live objects so that tests can see every
// object go away.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/com/interfaced_object.h"

namespace vantello::engine::com_server {

namespace detail {
inline std::atomic<std::size_t> liveObjects{0};
}

// How many server objects (RegExp objects, collections, matches, sub-match lists) exist now.
inline std::size_t LiveObjectCount() noexcept {
    return detail::liveObjects.load(std::memory_order_relaxed);
}

template <class Itf>
class ServerObject : public com::TInterfacedObject<Itf> {
public:
    ServerObject() { detail::liveObjects.fetch_add(1, std::memory_order_relaxed); }

    com::HRESULT GetTypeInfoCount(unsigned*) override { return com::E_NOTIMPL; }
    com::HRESULT GetTypeInfo(unsigned, com::LCID, void**) override { return com::E_NOTIMPL; }
    com::HRESULT GetIDsOfNames(const com::IID&, char16_t**, unsigned, com::LCID,
                               com::DISPID*) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DISPID, const com::IID&, com::LCID, std::uint16_t, void*, void*,
                        void*, unsigned*) override {
        return com::E_NOTIMPL;
    }

protected:
    ~ServerObject() override { detail::liveObjects.fetch_sub(1, std::memory_order_relaxed); }
};

}  // namespace vantello::engine::com_server
