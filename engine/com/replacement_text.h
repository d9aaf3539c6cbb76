// The text that Replace uses for its VARIANT replacement argument:
//   VT_BSTR          the text as it is (a null BSTR is the empty text)
//   VT_EMPTY         the empty text
//   VT_NULL          the empty text too: a script that passes Null means "nothing", and failing
//                    would make Replace the only member that rejects it
//   VT_I4            the number in decimal ("-12")
//   VT_BOOL          "True" or "False", as VBScript's CStr writes them
//   anything else    CallFailure(kErrTypeMismatch): the call fails with "Type mismatch"
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace vantello::engine::com_server {

std::u16string ReplacementText(const com::VARIANT& replacement);

}  // namespace vantello::engine::com_server
