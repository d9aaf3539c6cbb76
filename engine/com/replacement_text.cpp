/*
 * Turns a script value into text by its exact type tag. It must run inside a GuardedCall body,
 * which turns the exception for an unsupported type into a failed call.
 */
#include "engine/com/replacement_text.h"

#include <string>

#include "engine/com/call_guard.h"
#include "platform/com/bstr.h"

namespace vantello::engine::com_server {

std::u16string ReplacementText(const com::VARIANT& replacement) {
    switch (replacement.vt) {
        case com::VT_BSTR:
            return std::u16string(com::BstrView(replacement.bstrVal));
        case com::VT_EMPTY:
        case com::VT_NULL:
            return {};
        case com::VT_I4: {
            const std::string digits = std::to_string(replacement.lVal);
            // Digits and the minus sign are ASCII, so widening char by char is exact.
            return std::u16string(digits.begin(), digits.end());
        }
        case com::VT_BOOL:
            // Any non-zero boolVal counts as true, not just VARIANT_TRUE.
            return replacement.boolVal ? u"True" : u"False";
        default:
            throw CallFailure(kErrTypeMismatch);
    }
}

}  // namespace vantello::engine::com_server
