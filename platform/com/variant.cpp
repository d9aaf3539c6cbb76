/*
 * Implements the life cycle of VARIANT values and, on top of it, the owning class Variant with its
 * text conversion and addition. The tag vt decides which union member is live and whether it owns
 * a string or a reference, so tag and payload must change together. Variant leaves copying and
 * freeing to VariantCopy and VariantClear.
 */
#include "platform/com/variant.h"

#include <cstdio>
#include <new>
#include <utility>

#include "platform/com/exceptions.h"

namespace com {

// Frees nothing: meant for raw memory or a value whose ownership has moved elsewhere.
void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->reserved1 = value->reserved2 = value->reserved3 = 0;
    value->lVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value) return E_POINTER;
    switch (value->vt) {
        case VT_BSTR:
            SysFreeString(value->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (value->punkVal) value->punkVal->Release();
            break;
        default:
            break;
    }
    // Back to Empty, so a second clear releases nothing twice.
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source) return E_POINTER;
    if (dest == source) return S_OK;
    // Copies the bits first, then gives the copy its own string or reference. `dest` is cleared
    // only after that, so running out of memory leaves it unchanged.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal) {
        source->punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

// Kinds outside the list share the name "Unknown" with VT_UNKNOWN.
std::string_view VarTypeName(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
            return "Empty";
        case VT_NULL:
            return "Null";
        case VT_I4:
            return "Integer";
        case VT_BSTR:
            return "OleStr";
        case VT_DISPATCH:
            return "Dispatch";
        case VT_BOOL:
            return "Boolean";
        case VT_UNKNOWN:
            return "Unknown";
        default:
            return "Unknown";
    }
}

namespace {

[[noreturn]] void ThrowCannotConvert(VARTYPE from, std::string_view to) {
    throw EVariantTypeCastError("Impossible de convertir le variant de type (" +
                                std::string(VarTypeName(from)) + ") en type (" + std::string(to) +
                                ")");
}

// The kinds operator+ may join as text. Empty and Null are absent because it settles them earlier.
bool IsTextual(VARTYPE vt) {
    return vt == VT_BSTR || vt == VT_I4 || vt == VT_BOOL;
}

}  // namespace

Variant::Variant(std::u16string_view text) {
    VariantInit(&value_);
    value_.bstrVal = Bstr(text).detach();
    value_.vt = VT_BSTR;
}

Variant Variant::Null() {
    Variant v;
    v.value_.vt = VT_NULL;
    return v;
}

Variant::Variant(const Variant& other) {
    // Must come first: VariantCopy clears its destination and would otherwise act on an
    // uninitialised tag.
    VariantInit(&value_);
    if (FAILED(VariantCopy(&value_, &other.value_))) throw std::bad_alloc();
}

Variant::Variant(Variant&& other) noexcept : value_(other.value_) {
    // Leaves the source Empty, so its destructor does not free what has just been taken.
    VariantInit(&other.value_);
}

// The parameter is already a separate value, so any throwing copy happens before the call. After
// the swap it carries the old value away and clears it.
Variant& Variant::operator=(Variant other) noexcept {
    std::swap(value_, other.value_);
    return *this;
}

std::u16string Variant::ToText() const {
    switch (value_.vt) {
        case VT_EMPTY:
            return {};
        case VT_BSTR:
            return std::u16string(BstrView(value_.bstrVal));
        case VT_I4: {
            const std::string digits = std::to_string(value_.lVal);
            return std::u16string(digits.begin(), digits.end());
        }
        case VT_BOOL:
            // Any non-zero value is true, not only VARIANT_TRUE (-1).
            return value_.boolVal ? u"True" : u"False";
        default:
            ThrowCannotConvert(value_.vt, "String");
    }
}

Variant operator+(const Variant& left, const Variant& right) {
    const VARTYPE a = left.vt(), b = right.vt();
    // Tested before Empty, so Null + Empty is Null.
    if (a == VT_NULL || b == VT_NULL) return Variant::Null();
    if (a == VT_EMPTY) return right.vt() == VT_EMPTY ? Variant() : Variant(right);
    if (b == VT_EMPTY) return Variant(left);
    if (a == VT_I4 && b == VT_I4) {
        Variant sum;
        // Added in 64 bits so that 2147483647 + 1 is seen as out of range and throws instead of
        // overflowing.
        const long long total = static_cast<long long>(left.raw().lVal) + right.raw().lVal;
        if (total < INT32_MIN || total > INT32_MAX) ThrowCannotConvert(VT_I4, "Integer");
        sum.value_.vt = VT_I4;
        sum.value_.lVal = static_cast<std::int32_t>(total);
        return sum;
    }
    // Two numbers never get here, but a number with a boolean does: 1 + True gives "1True".
    if (IsTextual(a) && IsTextual(b)) return Variant(left.ToText() + right.ToText());
    // Names the operand that has no text form, the left one when neither has.
    ThrowCannotConvert(IsTextual(a) ? b : a, "String");
}

}  // namespace com
