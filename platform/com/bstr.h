// BSTR: length-prefixed UTF-16 strings owned by the runtime's allocator. A null BSTR is the
// empty string. The text may hold NUL units and lone surrogates; nothing here interprets it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace com {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// Allocates a copy of `length` units of `text` (text may be null: the units are then zero).
// Returns null when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
BSTR SysAllocString(const OLECHAR* zeroTerminated);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);

inline std::u16string_view BstrView(BSTR text) {
    return {text ? text : u"", SysStringLen(text)};
}

// Owns one BSTR; frees it when it goes. Moves hand over ownership.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text);  // throws std::bad_alloc when memory runs out
    ~Bstr() { SysFreeString(text_); }
    Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) {
            SysFreeString(text_);
            text_ = std::exchange(other.text_, nullptr);
        }
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return text_; }
    std::u16string_view view() const { return BstrView(text_); }
    // The slot for an out-parameter; frees what was held first.
    BSTR* put() {
        SysFreeString(std::exchange(text_, nullptr));
        return &text_;
    }
    BSTR detach() { return std::exchange(text_, nullptr); }

  private:
    BSTR text_ = nullptr;
};

}  // namespace com
