// How the platform words a failed HRESULT: the system's message texts (a table of our own for
// the codes the system meets), the fallback "Erreur OLE %.8x", and the trimming rule.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/hresult.h"

namespace com {

// The system's message text for `hr`, or the empty text when it has none.
std::string SystemMessageText(HRESULT hr);
// "Erreur OLE 8007000E": the code as eight upper-case hexadecimal digits.
std::string OleErrorText(HRESULT hr);
// The system's text, trimmed; when there is none, the "Erreur OLE" text.
std::string SysErrorMessageOrOleError(HRESULT hr);
// Removes trailing blanks, control characters and full stops.
std::string TrimMessage(std::string_view message);

}  // namespace com
