#include <windows.h>

#include <algorithm>

#include "winplatform/system_services.h"

namespace tessarin::win {

namespace {

// Root values such as 0x80000002 are the predefined keys' own handle values.
HKEY keyOf(std::uintptr_t value) {
    if (value >= 0x80000000u && value <= 0x800000FFu)
        return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value)));
    return reinterpret_cast<HKEY>(value);
}

}  // namespace

std::int32_t SystemRegistry::openKey(std::uint32_t root, const std::string& path,
                                     RegistryKey& key) {
    HKEY opened = nullptr;
    LONG rc = RegOpenKeyA(keyOf(root), path.c_str(), &opened);
    key = rc == ERROR_SUCCESS ? reinterpret_cast<RegistryKey>(opened) : 0;
    return rc;
}

std::int32_t SystemRegistry::openKeyToRead(std::uint32_t root, const std::string& path,
                                           RegistryKey& key) {
    // The 32-bit view is what a 32-bit process sees anyway; naming it keeps the setting where
    // the setup program writes it, whatever process reads it.
    HKEY opened = nullptr;
    LONG rc =
        RegOpenKeyExA(keyOf(root), path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened);
    key = rc == ERROR_SUCCESS ? reinterpret_cast<RegistryKey>(opened) : 0;
    return rc;
}

std::int32_t SystemRegistry::queryValue(RegistryKey key, const std::string& name,
                                        std::uint32_t& type, std::vector<std::uint8_t>& data,
                                        std::uint32_t& size) {
    // The system may write as many bytes as it is told the buffer has: never more than it has.
    DWORD bytes = static_cast<DWORD>(std::min<std::size_t>(size, data.size()));
    DWORD valueType = 0;
    LONG rc = RegQueryValueExA(keyOf(key), name.c_str(), nullptr, &valueType,
                               data.empty() ? nullptr : data.data(), &bytes);
    type = valueType;
    size = bytes;
    return rc;
}

std::int32_t SystemRegistry::queryUnicodeValue(RegistryKey key, const Text& name,
                                               std::uint32_t& type, std::vector<std::uint8_t>& data,
                                               std::uint32_t& size) {
    DWORD bytes = static_cast<DWORD>(std::min<std::size_t>(size, data.size()));
    DWORD valueType = 0;
    LONG rc = RegQueryValueExW(keyOf(key), reinterpret_cast<const wchar_t*>(name.c_str()), nullptr,
                               &valueType, data.empty() ? nullptr : data.data(), &bytes);
    type = valueType;
    size = bytes;
    return rc;
}

std::int32_t SystemRegistry::closeKey(RegistryKey key) {
    return RegCloseKey(keyOf(key));
}

}  // namespace tessarin::win
