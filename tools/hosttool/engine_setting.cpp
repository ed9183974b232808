/*
 * Reads one registry value, first under the user's key and then under the machine's, and reports
 * whether it is on, what it held and where it was found. The first key that holds the value ends
 * the search, even when the value is of the wrong type.
 */
#include "hosttool/engine_setting.h"

#include <windows.h>

#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

namespace {

bool readFrom(HKEY root, const wchar_t* path, const wchar_t* rootName, EngineSetting& setting) {
    com::RegKey key;
    if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WOW64_32KEY, key.address()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    LSTATUS status = RegQueryValueExW(key.get(), L"StartWithInstalledEngines", nullptr, &type,
                                      reinterpret_cast<BYTE*>(&data), &size);
    // ERROR_MORE_DATA means the value exists but is longer than a DWORD, so it still counts as
    // present.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return false;
    setting.present = true;
    setting.where = std::wstring(rootName) + L"\\" + path;
    // The size alone is not enough: the REG_SZ text "1" with its terminator also takes 4 bytes.
    // Only 1 switches the setting on; a 2 is kept in the value text but leaves it off.
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data) {
        setting.on = data == 1;
        setting.value = std::to_wstring(data);
    } else {
        setting.value = L"a value that is not a DWORD";
    }
    return true;
}

}  // namespace

EngineSetting readEngineSetting() {
    EngineSetting setting;
    if (readFrom(HKEY_CURRENT_USER, L"Software\\Tessarin", L"HKEY_CURRENT_USER", setting))
        return setting;
    readFrom(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", L"HKEY_LOCAL_MACHINE", setting);
    return setting;
}

}  // namespace tessarin::hostdriver
