// ComPtr<T>: one counted reference to a COM-style object, made visible in the type.
// Copy = AddRef, move = hand over, destruction = Release. put() is the slot for an
// out-parameter and must be empty; attach()/detach() move ownership without counting.
// as<U>() queries and throws EIntfCastError when the object lacks U; try_as<U>() returns null.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>

#include "platform/com/exceptions.h"
#include "platform/com/unknown.h"

namespace com {

inline constexpr const char* kIntfCastMessage = "Interface non supportée";

template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to `object` (which may be null).
    explicit ComPtr(T* object) : p_(object) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    ComPtr(ComPtr<U>&& other) noexcept : p_(other.detach()) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept {
        assert(p_);
        return p_;
    }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    T** put() noexcept {
        assert(!p_ && "put() on a ComPtr that still holds a reference");
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Takes over a reference that the caller owns, without counting.
    void attach(T* object) noexcept {
        reset();
        p_ = object;
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    void reset() noexcept {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }

    template <class U>
    ComPtr<U> try_as() const noexcept {
        ComPtr<U> result;
        if (p_) p_->QueryInterface(U::iid, result.put_void());
        return result;
    }

    template <class U>
    ComPtr<U> as() const {
        ComPtr<U> result = try_as<U>();
        if (!result) throw EIntfCastError(kIntfCastMessage);
        return result;
    }

  private:
    T* p_ = nullptr;
};

// Creates a reference-counted object and hands out its first reference.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace com
