// Read-only facts about this machine for the doctor: registry values in a chosen registry
// view, COM registrations (ProgID, class, server file), and a file's version record. Nothing
// here writes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tessarin::hostdriver {

// KEY_WOW64_32KEY or KEY_WOW64_64KEY (both the same view on 32-bit Windows).
using RegistryView = REGSAM;

std::optional<std::wstring> readRegistryText(HKEY root, const std::wstring& path,
                                             const wchar_t* value, RegistryView view);
std::optional<DWORD> readRegistryNumber(HKEY root, const std::wstring& path, const wchar_t* value,
                                        RegistryView view);
bool registryKeyExists(HKEY root, const std::wstring& path, RegistryView view);

// Whether this process runs on 64-bit Windows (as a 32-bit process it then has two views).
bool sixtyFourBitWindows();

std::wstring guidText(const GUID& guid);

// Windows' own version (RtlGetVersion, which does not answer as for an older program), and as
// text: "Windows 10.0 build 19045".
OSVERSIONINFOW windowsVersion();
std::wstring windowsVersionText();
// "Wine 8.0" (ntdll's wine_get_version), empty on Windows.
std::wstring wineVersionText();

// A registered in-process server: the class's InprocServer32 default value (environment
// variables expanded), whether that file exists, and its version record.
struct ServerFile {
    bool registered = false;  // the class has an InprocServer32 key
    std::wstring path;        // as registered, expanded
    bool exists = false;
    std::wstring version;      // "5.7.0.18000", empty when the file has no version record
    bool thirtyTwoBit = true;  // false: the file is a program image for another machine
};
ServerFile serverOf(const std::wstring& classId, RegistryView view);

// The class id a ProgID names in the given view (HKCR\ProgID\CLSID), if any.
std::optional<std::wstring> classOfProgId(const std::wstring& progId, RegistryView view);

// The version record of a file ("1.0.0.0"), empty when it has none.
std::wstring fileVersion(const std::wstring& path);

// Two paths naming the same file (compared in their full long form, without regard to case).
bool samePath(const std::wstring& a, const std::wstring& b);

bool fileExists(const std::wstring& path);
bool directoryExists(const std::wstring& path);

}  // namespace tessarin::hostdriver
