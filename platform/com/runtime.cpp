/*
 * Counts initialisations per thread and creates objects through a process-wide table of factories.
 * ClassRegistration fills and restores the table under its mutex, and CoCreateInstance reads it
 * under the same mutex. A thread must have called CoInitialize before it can create anything.
 */
#include "platform/com/runtime.h"

#include <map>
#include <mutex>

#include "platform/com/messages.h"

namespace com {
namespace {

thread_local int apartmentCount = 0;

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        return a.Data4 < b.Data4;
    }
};

struct ClassTable {
    std::mutex mutex;
    std::map<CLSID, ClassFactory, GuidLess> factories;
};

ClassTable& Table() {
    // Built on first use, so a ClassRegistration with static storage finds it ready and is
    // destroyed before it.
    static ClassTable table;
    return table;
}

}  // namespace

HRESULT CoInitialize(void* reserved) {
    // Refused before counting, so this failure must not be balanced by a CoUninitialize.
    if (reserved) return E_INVALIDARG;
    return apartmentCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (apartmentCount > 0) --apartmentCount;
}

bool IsComInitialized() {
    return apartmentCount > 0;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, unsigned classContext,
                         const IID& riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (apartmentCount == 0) return CO_E_NOTINITIALIZED;
    // Either bit is enough: 0x5 and 0x4 pass, 0x2 alone does not.
    if ((classContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) == 0)
        return REGDB_E_CLASSNOTREG;
    // A copy, so it stays callable if the registration ends on another thread once the lock is
    // released.
    ClassFactory factory;
    {
        std::lock_guard lock(Table().mutex);
        const auto found = Table().factories.find(clsid);
        if (found == Table().factories.end()) return REGDB_E_CLASSNOTREG;
        factory = found->second;  // called outside the lock: a factory may create objects too
    }
    return factory(outer, riid, object);
}

ClassRegistration::ClassRegistration(const CLSID& clsid, ClassFactory factory) : clsid_(clsid) {
    std::lock_guard lock(Table().mutex);
    // For an unregistered class, operator[] makes an empty slot; displaced_ is then empty, which
    // tells the destructor to erase the entry. Registrations of one class must end in reverse
    // order, or an older factory could come back.
    ClassFactory& slot = Table().factories[clsid];
    displaced_ = std::move(slot);
    slot = std::move(factory);
}

ClassRegistration::~ClassRegistration() {
    std::lock_guard lock(Table().mutex);
    if (displaced_)
        Table().factories[clsid_] = std::move(displaced_);
    else
        Table().factories.erase(clsid_);
}

ComPtr<IUnknown> CreateComObject(const CLSID& clsid) {
    ComPtr<IUnknown> object;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        IUnknown::iid, object.put_void());
    // Trimming lets the suffix follow directly: "Classe non enregistrée, ClassID: ...".
    if (FAILED(hr))
        throw EOleSysError(SysErrorMessageOrOleError(hr) + ", ClassID: " + GuidToString(clsid), hr);
    return object;
}

}  // namespace com
