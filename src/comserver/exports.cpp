// The four exports of the in-process server, and DllMain.
#include <windows.h>
#include <olectl.h>

#include "comserver/class_factory.h"
#include "comserver/com_error.h"
#include "comserver/module.h"
#include "comserver/registration.h"
#include "tessarin_h.h"
#include "wincom/com_owners.h"

using tessarin::com::comCall;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        tessarin::com::setModuleHandle(instance);
        // DllMain does nothing for threads, so their attach and detach calls are switched off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_clsPlugs) return CLASS_E_CLASSNOTAVAILABLE;
    return comCall(IID_IClassFactory, [&] {
        // The caller's reference is the one QueryInterface adds.
        auto factory = tessarin::com::adopt(new tessarin::com::PlugsClassFactory());
        return factory->QueryInterface(iid, out);
    });
}

STDAPI DllCanUnloadNow() {
    // Live objects, class factories and server locks are all counted here; S_FALSE keeps the DLL
    // loaded while one remains.
    if (tessarin::com::moduleLockCount() != 0) return S_FALSE;
    // The cached library is given back here because DllMain runs under the loader lock, where no
    // COM call should be made. A later request simply loads it again.
    tessarin::com::releaseTypeLibrary();
    return S_OK;
}

STDAPI DllRegisterServer() {
    return tessarin::com::registerServer();
}

STDAPI DllUnregisterServer() {
    return tessarin::com::unregisterServer();
}
