#include "hostdriver/host_environment.h"

#include <objbase.h>

namespace tessarin::hostdriver {

bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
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
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kPrivateMachineKey, 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    status = RegOverridePredefKey(HKEY_LOCAL_MACHINE, key);
    RegCloseKey(key);  // the override keeps its own handle
    return status;
}

}  // namespace tessarin::hostdriver
