// The status check applied to every engine call: a failed HRESULT becomes EOleException with
// the message taken from the thread's error info (trimmed), else the system's text for the
// code, else "Erreur OLE %.8x".
#pragma once

#include "platform/com/hresult.h"

namespace com {

// Builds and throws the exception for a failed call; `origin` names the call.
[[noreturn]] void ThrowOleException(HRESULT hr, const char* origin);

inline void OleCheck(HRESULT hr, const char* origin) {
    if (FAILED(hr)) ThrowOleException(hr, origin);
}

}  // namespace com
