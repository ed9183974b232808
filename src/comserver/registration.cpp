#include "comserver/registration.h"

#include <oleauto.h>

#include <string>

#include "comserver/com_error.h"
#include "comserver/module.h"
#include "wincom/com_ids.h"
#include "wincom/com_owners.h"
#include "tessarin_h.h"

namespace tessarin::com {
namespace {

constexpr const wchar_t* kProgId = ids::kPluginProgId;

std::wstring guidText(REFGUID guid) {
    // The text form of a GUID, braces included, takes 38 characters and a NUL, so 40 are enough.
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

std::wstring classKey() {
    return L"CLSID\\" + guidText(CLSID_clsPlugs);
}

// Creates HKCR\path (and its parents) and sets one string value; name nullptr is the default.
HRESULT setString(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    RegKey key;
    LONG status =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    status =
        RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(status);
}

// Deletes HKCR\path, a key without subkeys. A key that is already gone is no failure; a key
// that still has subkeys of someone else's is left alone when mayHoldOthers is set.
HRESULT deleteKey(const std::wstring& path, bool mayHoldOthers) {
    LONG status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return S_OK;
    // RegDeleteKeyW refuses to delete a key that has subkeys and reports it with this code.
    if (mayHoldOthers && status == ERROR_ACCESS_DENIED) return S_OK;
    return HRESULT_FROM_WIN32(status);
}

bool keyExists(const std::wstring& path) {
    RegKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

HRESULT loadOwnLibrary(const std::wstring& path, ComPtr<ITypeLib>& lib) {
    // REGKIND_NONE loads the library without registering it, so unregistering does not write
    // entries on its way.
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib);
}

HRESULT registerTypeLibrary(const std::wstring& path) {
    ComPtr<ITypeLib> lib;
    HRESULT hr = loadOwnLibrary(path, lib);
    if (FAILED(hr)) return hr;
    std::wstring fullPath = path;  // RegisterTypeLib takes a non-const string
    return RegisterTypeLib(lib.Get(), fullPath.data(), nullptr);
}

HRESULT unregisterTypeLibrary(const std::wstring& path) {
    ComPtr<ITypeLib> lib;
    HRESULT hr = loadOwnLibrary(path, lib);
    if (FAILED(hr)) return hr;
    TLIBATTR* attributes = nullptr;
    hr = lib->GetLibAttr(&attributes);
    if (SUCCEEDED(hr)) {
        std::wstring versionKey = L"TypeLib\\" + guidText(attributes->guid) + L"\\" +
                                  std::to_wstring(attributes->wMajorVerNum) + L"." +
                                  std::to_wstring(attributes->wMinorVerNum);
        // When this version is not registered, hr keeps the success of GetLibAttr, so
        // unregistering a second time does not fail here.
        if (keyExists(versionKey)) {
            hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                   attributes->wMinorVerNum, attributes->lcid, attributes->syskind);
        }
        // The attributes belong to the library and go back through it, after the last read of
        // their fields.
        lib->ReleaseTLibAttr(attributes);
    }
    return hr;
}

}  // namespace

HRESULT registerServer() {
    return comCall(IID_NULL, [&] {
        const std::wstring path = modulePath();
        const std::wstring clsid = guidText(CLSID_clsPlugs);
        const std::wstring key = classKey();
        HRESULT hr = setString(key, nullptr, kProgId);
        if (SUCCEEDED(hr)) hr = setString(key + L"\\InprocServer32", nullptr, path);
        // "Apartment" makes COM call each object only on the thread of the apartment it was
        // created in, so the objects need no locking of their own fields.
        if (SUCCEEDED(hr))
            hr = setString(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
        if (SUCCEEDED(hr)) hr = setString(key + L"\\ProgID", nullptr, kProgId);
        if (SUCCEEDED(hr)) hr = setString(kProgId, nullptr, kProgId);
        if (SUCCEEDED(hr)) hr = setString(std::wstring(kProgId) + L"\\CLSID", nullptr, clsid);
        if (SUCCEEDED(hr)) hr = registerTypeLibrary(path);
        return hr;
    });
}

HRESULT unregisterServer() {
    return comCall(IID_NULL, [&] {
        // The type library first: unregistering it reads the registered entries.
        HRESULT result = unregisterTypeLibrary(modulePath());
        const std::wstring key = classKey();
        // The initializers run from top to bottom, so subkeys go before the keys that contain
        // them. All five deletions have been tried before the first result is looked at.
        const HRESULT steps[] = {
            deleteKey(key + L"\\InprocServer32", false),
            deleteKey(key + L"\\ProgID", false),
            deleteKey(key, true),
            deleteKey(std::wstring(kProgId) + L"\\CLSID", false),
            deleteKey(kProgId, true),
        };
        for (HRESULT hr : steps) {
            // An earlier failure is kept: if both the type library and a key fail, the caller gets
            // the type library's code.
            if (SUCCEEDED(result) && FAILED(hr)) result = hr;
        }
        return result;
    });
}

}  // namespace tessarin::com
