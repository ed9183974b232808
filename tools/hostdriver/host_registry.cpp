#include "hostdriver/host_registry.h"

#include <vector>

#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

namespace {

using Key = com::RegKey;

LSTATUS createHostKey(Key& key) {
    // Opens the key if it exists and otherwise creates it with any missing parents.
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHostKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           key.put(), nullptr);
}

}  // namespace

LSTATUS setPluginDir(const std::wstring& directory) {
    // The registry wants bytes with the terminator included: a directory of 4 characters gives 10.
    DWORD size = static_cast<DWORD>((directory.size() + 1) * sizeof(wchar_t));
    Key key;
    LSTATUS status = createHostKey(key);
    if (status != ERROR_SUCCESS) return status;
    return RegSetValueExW(key.get(), kPluginDirValue, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(directory.c_str()), size);
}

LSTATUS setPluginDirRaw(DWORD type, const void* bytes, DWORD size) {
    Key key;
    LSTATUS status = createHostKey(key);
    if (status != ERROR_SUCCESS) return status;
    // The ANSI form stores the bytes exactly as given, whatever the type.
    return RegSetValueExA(key.get(), "PluginDir", 0, type, static_cast<const BYTE*>(bytes), size);
}

LSTATUS deletePluginDir() {
    Key key;
    // Opened rather than created, so that a delete never leaves a new empty key behind.
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHostKeyPath, 0, KEY_ALL_ACCESS, key.put());
    if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    status = RegDeleteValueW(key.get(), kPluginDirValue);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::optional<std::wstring> readPluginDir() {
    DWORD type = 0;
    DWORD size = 0;
    // The first call just asks for the size. A value of another type, as setPluginDirRaw can
    // store, fails the type filter and reads as nullopt.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kHostKeyPath, kPluginDirValue, RRF_RT_REG_SZ, &type,
                     nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    // If the value has grown since the size was taken, this call fails and the result is nullopt
    // rather than a cut-off path.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kHostKeyPath, kPluginDirValue, RRF_RT_REG_SZ, &type,
                     data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Built from the pointer, so the text ends at the first null and the buffer's padding is
    // dropped.
    return std::wstring(data.data());
}

const wchar_t* standInProgId(StandInEngine engine) {
    const ScriptLanguage& language =
        languageIn(engine == StandInEngine::PerlScript ? &ScriptEngineMembers::myPlugPs
                                                       : &ScriptEngineMembers::myPlugPy);
    return reinterpret_cast<const wchar_t*>(language.language);
}

LSTATUS addStandInEngine(StandInEngine engine) {
    std::wstring path = std::wstring(standInProgId(engine)) + L"\\CLSID";
    wchar_t clsid[40] = {};
    StringFromGUID2(engine == StandInEngine::PerlScript ? win::kJScriptEngine : kVBScriptEngine,
                    clsid, 40);
    Key key;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t));
    // The null name selects the key's default value, which is where a ProgID's class is looked up.
    return RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                          size);
}

LSTATUS removeStandInEngine(StandInEngine engine) {
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, standInProgId(engine));
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    // Removes the ProgID's key if the tree delete left it; finding it already gone is success as
    // well.
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, standInProgId(engine));
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS addStandInEngines() {
    LSTATUS status = addStandInEngine(StandInEngine::PerlScript);
    if (status != ERROR_SUCCESS) return status;
    return addStandInEngine(StandInEngine::Python);
}

bool standInEngineRegistered(StandInEngine engine) {
    CLSID clsid;
    return SUCCEEDED(CLSIDFromProgID(standInProgId(engine), &clsid));
}

std::wstring winePathOf(const std::wstring& path) {
    // The leading slash decides: a relative "a/b" keeps its slashes.
    if (path.empty() || path[0] != L'/') return path;
    std::wstring out = L"Z:" + path;
    for (auto& c : out) {
        if (c == L'/') c = L'\\';
    }
    return out;
}

}  // namespace tessarin::hostdriver
