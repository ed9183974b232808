#include "comserver/class_factory.h"

#include "comserver/com_error.h"
#include "comserver/com_plugs.h"

namespace tessarin::com {

HRESULT PlugsClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG PlugsClassFactory::AddRef() {
    return ++references_;
}

ULONG PlugsClassFactory::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT PlugsClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return comCall(IID_IClassFactory, [&] {
        ComPlugs* plugs = ComPlugs::create();
        HRESULT hr = plugs->QueryInterface(iid, out);
        plugs->Release();  // the caller's reference is the one QueryInterface added
        return hr;
    });
}

HRESULT PlugsClassFactory::LockServer(BOOL lock) {
    if (lock) {
        lockModule();
    } else {
        unlockModule();
    }
    return S_OK;
}

}  // namespace tessarin::com
