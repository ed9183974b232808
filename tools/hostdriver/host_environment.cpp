#include "hostdriver/host_environment.h"

#include <objbase.h>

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
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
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
