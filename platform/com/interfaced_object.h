// TInterfacedObject: the reference-counted base of our objects. The count changes atomically
// and the object deletes itself when a release brings it to zero. QueryInterface answers for
// each implemented interface, for the interfaces each derives from (its `Base` chain, which
// ends at IUnknown), and E_NOINTERFACE for anything else.
//
//   class TMatch : public com::TInterfacedObject<IMatch> { ... };
#pragma once

#include <atomic>
#include <type_traits>

#include "platform/com/unknown.h"

namespace com {

namespace detail {
template <class Itf>
constexpr bool InterfaceChainHas(const IID& riid) {
    if (Itf::iid == riid) return true;
    if constexpr (requires { typename Itf::Base; })
        return InterfaceChainHas<typename Itf::Base>(riid);
    else
        return false;
}
}  // namespace detail

template <class First, class... Rest>
class TInterfacedObject : public First, public Rest... {
  public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;

    HRESULT QueryInterface(const IID& riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (detail::InterfaceChainHas<First>(riid)) {
            *object = static_cast<First*>(this);
        } else {
            ((!*object && detail::InterfaceChainHas<Rest>(riid)
                  ? (void)(*object = static_cast<Rest*>(this))
                  : (void)0),
             ...);
        }
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        const ULONG left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    ULONG RefCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }

  protected:
    virtual ~TInterfacedObject() = default;

  private:
    std::atomic<ULONG> refCount_{0};
};

}  // namespace com
