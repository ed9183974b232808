/*
 * Answers questions about the machine through Win32 and COM lookups, and makes the registry
 * changes that the tool's process needs. The changes depend on order: redirectMachineKey must have
 * succeeded before setMachineStartSetting, which otherwise writes to the real HKEY_LOCAL_MACHINE.
 * Failures come back as false or a status and are not reported here.
 */
#include "hostdriver/host_environment.h"

#include <objbase.h>

#include "wincom/com_owners.h"
#include "winplatform/script_control_ids.h"
#include "winplatform/system_services.h"

namespace tessarin::hostdriver {

bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool scriptControlAvailable() {
    wchar_t key[96] = L"CLSID\\";
    // The GUID text is written straight after the six characters of "CLSID\"; with its terminator
    // it needs 39 of the 64 allowed.
    StringFromGUID2(win::kScriptControl, key + 6, 64);
    std::wstring server = std::wstring(key) + L"\\InprocServer32";
    com::RegKey server32;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, server32.put()) ==
           ERROR_SUCCESS;
}

bool engineInstalled(const ScriptLanguage& language) {
    CLSID clsid;
    // Shows that the ProgID resolves to a class; no engine is created.
    return SUCCEEDED(CLSIDFromProgID(reinterpret_cast<const wchar_t*>(language.language), &clsid));
}

std::vector<std::wstring> missingEngines() {
    std::vector<std::wstring> missing;
    for (const ScriptLanguage& language : kScriptLanguages)
        if (!engineInstalled(language))
            missing.push_back(reinterpret_cast<const wchar_t*>(language.language));
    return missing;
}

EngineStartSetting readStartSetting() {
    win::SystemRegistry registry;
    return readEngineStartSetting(registry);
}

LSTATUS setMachineStartSetting(bool on) {
    com::RegKey key;
    LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKeyLocalMachine, 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (!on) {
        // A value that is already absent counts as success, so switching off can be repeated.
        status = RegDeleteValueA(key.get(), kStartWithInstalledEngines);
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    const DWORD one = 1;
    return RegSetValueExA(key.get(), kStartWithInstalledEngines, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&one), sizeof one);
}

LSTATUS redirectMachineKey() {
    com::RegKey key;  // the override keeps its own handle
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kPrivateMachineKey, 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    // On failure HKEY_LOCAL_MACHINE is still the real one, so a caller must check the status
    // before writing.
    if (status != ERROR_SUCCESS) return status;
    return RegOverridePredefKey(HKEY_LOCAL_MACHINE, key.get());
}

}  // namespace tessarin::hostdriver
