// The apartment and object-creation part of our COM-style runtime.
//
// CoInitialize/CoUninitialize keep a per-thread count: the first call answers S_OK, the
// following ones S_FALSE, and every successful call is balanced by one CoUninitialize.
// CoCreateInstance looks the class up in a process-wide class table into which servers
// register a factory function by CLSID.
#pragma once

#include <functional>

#include "platform/com/com_ptr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace com {

inline constexpr unsigned CLSCTX_INPROC_SERVER = 0x1;
inline constexpr unsigned CLSCTX_LOCAL_SERVER = 0x4;

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
bool IsComInitialized();  // on the calling thread

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, unsigned classContext,
                         const IID& riid, void** object);

// Makes one object of the class and answers `riid` on it (outer: the aggregating object,
// which our servers refuse with CLASS_E_NOAGGREGATION).
using ClassFactory = std::function<HRESULT(IUnknown* outer, const IID& riid, void** object)>;

// Keeps a class registered while it lives; when it goes, the factory that it displaced
// (if any) is registered again. Tests use this to put a fake server in place of a real one.
class ClassRegistration {
  public:
    ClassRegistration(const CLSID& clsid, ClassFactory factory);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

  private:
    CLSID clsid_;
    ClassFactory displaced_;
};

// The creation the system uses: an in-process or local server, asking for IUnknown.
// Throws EOleSysError "<system message>, ClassID: {...}" when the object cannot be made.
ComPtr<IUnknown> CreateComObject(const CLSID& clsid);

}  // namespace com
