// The setting StartWithInstalledEngines in the prefix's registry, for the tests of the plug-in
// and of the host tool that turn it on and off.
#pragma once

#include <windows.h>

#include "wincom/com_owners.h"

namespace tessarin::testsettings {

// Sets the setting to the DWORD under the key (HKEY_LOCAL_MACHINE\SOFTWARE\Tessarin or
// HKEY_CURRENT_USER\Software\Tessarin), or deletes it where there is no value; a setting
// already gone is no failure.
inline LSTATUS setEngineStartSetting(HKEY root, const wchar_t* path, const DWORD* value) {
    constexpr wchar_t kName[] = L"StartWithInstalledEngines";
    com::RegKey key;
    LSTATUS status =
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (!value) {
        status = RegDeleteValueW(key.get(), kName);
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    return RegSetValueExW(key.get(), kName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                          sizeof(DWORD));
}

}  // namespace tessarin::testsettings
