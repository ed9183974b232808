/*
 * Hands new plug-in objects to COM clients and lets them hold the module loaded; creation runs
 * inside comCall, so a throwing constructor reaches the client as an HRESULT.
 */
#include "comserver/class_factory.h"

#include "comserver/com_error.h"
#include "comserver/com_plugs.h"
#include "wincom/com_owners.h"

namespace tessarin::com {

HRESULT PlugsClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return comCall(IID_IClassFactory, [&] {
        // The caller's reference is the one QueryInterface adds.
        return adopt(ComPlugs::create())->QueryInterface(iid, out);
    });
}

// Each TRUE needs a matching FALSE, because the two branches change the same module lock.
HRESULT PlugsClassFactory::LockServer(BOOL lock) {
    if (lock) {
        lockModule();
    } else {
        unlockModule();
    }
    return S_OK;
}

}  // namespace tessarin::com
