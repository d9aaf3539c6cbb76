// VARIANT automation values: the kinds the system meets, their life cycle (init, clear, copy),
// and the two operations the window relies on: addition (text + text, text + Empty) and
// conversion to text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace com {

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};

struct VARIANT {
    VARTYPE vt;
    std::uint16_t reserved1, reserved2, reserved3;
    union {
        std::int32_t lVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};

void VariantInit(VARIANT* value);
// Frees what the value owns (the BSTR, the interface reference) and leaves it Empty.
HRESULT VariantClear(VARIANT* value);
// Clears `dest`, then makes it an independent copy of `source`.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);

// The name of a kind as the conversion messages give it: "Empty", "Null", "OleStr", ...
std::string_view VarTypeName(VARTYPE vt);

// Owns one VARIANT; clears it when it goes.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    explicit Variant(std::u16string_view text);  // VT_BSTR holding a copy of the text
    static Variant Null();
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant other) noexcept;

    VARTYPE vt() const noexcept { return value_.vt; }
    const VARIANT& raw() const noexcept { return value_; }
    // The slot for an out-parameter: clears the current value first.
    VARIANT* put() {
        VariantClear(&value_);
        return &value_;
    }

    // The platform's variant addition. Null with anything gives Null; Empty is the neutral
    // value; text with text, a number or a boolean concatenates their texts; two numbers add.
    // Any other pairing throws EVariantTypeCastError.
    friend Variant operator+(const Variant& left, const Variant& right);

    // Conversion to text: Empty gives the empty text; Null (and interfaces) cannot become
    // text and throw EVariantTypeCastError
    // "Impossible de convertir le variant de type (Null) en type (String)".
    std::u16string ToText() const;

  private:
    VARIANT value_;
};

}  // namespace com
