// The base of every object of the engine's COM server: reference counting from the runtime, the
// four late-binding members of IDispatch answered with E_NOTIMPL (clients bind through the
// interface tables; see TEarlyBoundObject), and a process-wide count of live objects so that
// tests can see every object go away.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/com/early_bound_object.h"

namespace vantello::engine::com_server {

namespace detail {
inline std::atomic<std::size_t> liveObjects{0};
}

// How many server objects (RegExp objects, collections, matches, sub-match lists) exist now.
inline std::size_t LiveObjectCount() noexcept {
    return detail::liveObjects.load(std::memory_order_relaxed);
}

template <class... Itfs>
class ServerObject : public com::TEarlyBoundObject<Itfs...> {
  public:
    ServerObject() { detail::liveObjects.fetch_add(1, std::memory_order_relaxed); }

  protected:
    ~ServerObject() override { detail::liveObjects.fetch_sub(1, std::memory_order_relaxed); }
};

}  // namespace vantello::engine::com_server
