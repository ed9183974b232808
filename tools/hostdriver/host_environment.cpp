#include "hostdriver/host_environment.h"

#include <objbase.h>

#include "wincom/com_owners.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::hostdriver {

bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool scriptControlAvailable() {
    wchar_t key[96] = L"CLSID\\";
    StringFromGUID2(win::kScriptControl, key + 6, 64);
    std::wstring server = std::wstring(key) + L"\\InprocServer32";
    com::RegKey server32;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, server32.put()) ==
           ERROR_SUCCESS;
}

std::vector<std::wstring> missingEngines() {
    std::vector<std::wstring> missing;
    for (const wchar_t* progId : kEngineProgIds) {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(progId, &clsid))) missing.push_back(progId);
    }
    return missing;
}

LSTATUS redirectMachineKey() {
    com::RegKey key;  // the override keeps its own handle
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kPrivateMachineKey, 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    return RegOverridePredefKey(HKEY_LOCAL_MACHINE, key.get());
}

}  // namespace tessarin::hostdriver
