/*
 * Answers questions about the machine by reading the registry, ntdll's exports and files on disk.
 * The registry functions share readValue, which opens the key in the view the caller picks;
 * serverOf builds on them to follow a class id to its server file, then inspects that file's
 * version and machine type. Failures are not reported as errors: they come back as an empty
 * optional, an empty string, false or a default.
 */
#include "hosttool/machine_facts.h"

#include <objbase.h>

#include <cstring>
#include <vector>

#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

namespace {

bool readValue(HKEY root, const std::wstring& path, const wchar_t* value, RegistryView view,
               DWORD& type, std::vector<BYTE>& data) {
    com::RegKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query asks only for the size, the second fetches the data. If the value grows in
    // between, the second fails and the value counts as unreadable.
    if (RegQueryValueExW(key.get(), value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // The registry may hold text without its terminating null. The extra zeroed character ends it:
    // "abc" stored as 6 bytes gets a buffer of 8.
    data.assign(size + sizeof(wchar_t), 0);
    return RegQueryValueExW(key.get(), value, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

std::wstring expanded(const std::wstring& text) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD length = ExpandEnvironmentStringsW(text.c_str(), buffer, MAX_PATH * 4);
    // The returned length includes the terminating null, so a result equal to the buffer size
    // still fits. On failure or overflow the text is returned unexpanded.
    return length > 0 && length <= MAX_PATH * 4 ? std::wstring(buffer) : text;
}

std::wstring fullLongPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    // On success this length leaves out the null; when the buffer is too small it is the size
    // needed. Hence the strict comparison, unlike in expanded.
    std::wstring out = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : path;
    wchar_t longer[MAX_PATH * 4];
    length = GetLongPathNameW(out.c_str(), longer, MAX_PATH * 4);
    // GetLongPathNameW fails for a path that does not exist, and the full path is then used as it
    // is.
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(longer, length) : out;
}

// Whether a PE file is built for x86; a file that cannot be read as one counts as x86 (the
// loader will say what is wrong with it).
bool x86Image(const std::wstring& path) {
    com::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) return true;
    IMAGE_DOS_HEADER dos{};
    DWORD read = 0;
    if (!ReadFile(file.get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos ||
        dos.e_magic != IMAGE_DOS_SIGNATURE)
        return true;
    // e_lfanew in the DOS header is the file offset of the PE signature.
    if (SetFilePointer(file.get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return true;
    // The signature and file header have the same layout in 32-bit and 64-bit images, so reading
    // stops before the optional header, where they differ.
    struct {
        DWORD signature;
        IMAGE_FILE_HEADER header;
    } nt{};
    if (!ReadFile(file.get(), &nt, sizeof nt, &read, nullptr) || read != sizeof nt ||
        nt.signature != IMAGE_NT_SIGNATURE)
        return true;
    return nt.header.Machine == IMAGE_FILE_MACHINE_I386;
}

}  // namespace

std::optional<std::wstring> readRegistryText(HKEY root, const std::wstring& path,
                                             const wchar_t* value, RegistryView view) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!readValue(root, path, value, view, type, data)) return std::nullopt;
    // Other value types are refused, since their bytes are not one plain string.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()));
    return type == REG_EXPAND_SZ ? expanded(text) : text;
}

std::optional<DWORD> readRegistryNumber(HKEY root, const std::wstring& path, const wchar_t* value,
                                        RegistryView view) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!readValue(root, path, value, view, type, data)) return std::nullopt;
    if (type != REG_DWORD || data.size() < sizeof(DWORD)) return std::nullopt;
    return *reinterpret_cast<const DWORD*>(data.data());
}

bool registryKeyExists(HKEY root, const std::wstring& path, RegistryView view) {
    com::RegKey key;
    // A key that exists but may not be opened for reading also gives false.
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.put()) == ERROR_SUCCESS;
}

bool sixtyFourBitWindows() {
    BOOL wow64 = FALSE;
    // Windows sets wow64 only for a 32-bit process on a 64-bit system; a 64-bit process gets
    // false.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

OSVERSIONINFOW windowsVersion() {
    OSVERSIONINFOW info{};
    // The structure's size has to be filled in before the call, as it tells the system which form
    // is passed.
    info.dwOSVersionInfoSize = sizeof info;
    using Get = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<Get>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    // If the function is not found, the zeroed fields stay and the text reads "Windows 0.0 build
    // 0".
    if (get) get(&info);
    return info;
}

std::wstring windowsVersionText() {
    OSVERSIONINFOW info = windowsVersion();
    return L"Windows " + std::to_wstring(info.dwMajorVersion) + L"." +
           std::to_wstring(info.dwMinorVersion) + L" build " + std::to_wstring(info.dwBuildNumber);
}

std::wstring wineVersionText() {
    using Get = const char*(CDECL*)();
    // Only Wine's ntdll exports this name, so a null pointer means real Windows.
    auto get = reinterpret_cast<Get>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    const char* text = get ? get() : nullptr;
    return text ? L"Wine " + std::wstring(text, text + strlen(text)) : std::wstring();
}

std::wstring guidText(const GUID& guid) {
    wchar_t text[64];
    // The text form with braces takes 38 characters and a null, so the buffer is ample.
    StringFromGUID2(guid, text, 64);
    return text;
}

ServerFile serverOf(const std::wstring& classId, RegistryView view) {
    ServerFile server;
    std::wstring key = L"CLSID\\" + classId + L"\\InprocServer32";
    server.registered = registryKeyExists(HKEY_CLASSES_ROOT, key, view);
    if (!server.registered) return server;
    // A null value name reads the key's default value. readRegistryText expands only
    // REG_EXPAND_SZ, so expanding here also covers variables stored in a plain REG_SZ. A key
    // without a default value stays registered with an empty path.
    server.path = expanded(readRegistryText(HKEY_CLASSES_ROOT, key, nullptr, view).value_or(L""));
    // The length check keeps a lone quote, which is both first and last character, from being cut.
    if (server.path.size() >= 2 && server.path.front() == L'"' && server.path.back() == L'"')
        server.path = server.path.substr(1, server.path.size() - 2);
    // A bare file name is looked for as the loader would, in the system folder and the path.
    if (!server.path.empty() && server.path.find(L'\\') == std::wstring::npos) {
        wchar_t found[MAX_PATH * 4];
        if (SearchPathW(nullptr, server.path.c_str(), nullptr, MAX_PATH * 4, found, nullptr))
            server.path = found;
    }
    server.exists = !server.path.empty() && fileExists(server.path);
    // Without a file the version stays empty and thirtyTwoBit keeps its default of true, so it
    // says something only when exists is set.
    if (server.exists) {
        server.version = fileVersion(server.path);
        server.thirtyTwoBit = x86Image(server.path);
    }
    return server;
}

std::optional<std::wstring> classOfProgId(const std::wstring& progId, RegistryView view) {
    auto id = readRegistryText(HKEY_CLASSES_ROOT, progId + L"\\CLSID", nullptr, view);
    // An empty default value counts as no class. Whether the class itself is registered is not
    // checked here.
    if (!id || id->empty()) return std::nullopt;
    return id;
}

std::wstring fileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\\" holds the fixed version record; the pointer returned points into data,
    // which must outlive its use.
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return {};
    // Each DWORD packs two 16-bit parts: 0x00050007 and 0x00004650 give "5.7.0.18000".
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    // Compares names, not file identity: short and relative forms are evened out first, but two
    // links to one file still differ.
    return _wcsicmp(fullLongPath(a).c_str(), fullLongPath(b).c_str()) == 0;
}

bool fileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tessarin::hostdriver
