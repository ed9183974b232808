// Self-registration: what regsvr32 left in the prefix, and that DllUnregisterServer removes
// exactly that and DllRegisterServer puts it back.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <vector>

#include "hostdriver/host_registry.h"
#include "tessarin_h.h"
#include "wincom/com_ids.h"

namespace {

constexpr const wchar_t* kProgId = tessarin::ids::kPluginProgId;

// Returns an empty string when TESSARIN_DLL is unset, empty or does not fit the buffer, which
// SetUp turns into a clear failure.
std::wstring dllPath() {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(L"TESSARIN_DLL", buffer, 2048);
    if (length == 0 || length >= 2048) return std::wstring();
    return tessarin::hostdriver::winePathOf(std::wstring(buffer, length));
}

// The braced form has 38 characters and a terminating NUL, so 40 is enough. Registry keys and
// values use this same form.
std::wstring guidText(REFGUID guid) {
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

// Any failure to open counts as absent, so false can also mean that access was refused.
bool keyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// A string value of HKCR\path; name nullptr is the default value.
std::optional<std::wstring> stringValue(const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[2048];
    // The size is in bytes, not characters. RegGetValueW makes sure the string ends in a NUL, so
    // the buffer can be read without looking at the returned size. A missing value, another type
    // or too long a text all give nullopt.
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

// Windows paths ignore case, so both sides are lowered before they are compared.
std::wstring lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

const std::wstring kClassKey = L"CLSID\\" + guidText(CLSID_clsPlugs);

std::vector<std::wstring> interfaceKeys() {
    std::vector<std::wstring> keys;
    for (const IID* iid : {&IID__clsPlugs, &IID__Helper, &IID__CommandTagCls, &IID__rNotifyCls}) {
        keys.push_back(L"Interface\\" + guidText(*iid));
    }
    return keys;
}

// Loads the DLL directly and calls its two registration exports without creating a COM object, so
// the tests do not depend on the registration they take apart.
class ComServerRegistration : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dllPath().empty()) << "TESSARIN_DLL is not set";
        module_ = LoadLibraryW(dllPath().c_str());
        ASSERT_NE(module_, nullptr);
        registerServer_ = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        unregisterServer_ = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllUnregisterServer")));
        ASSERT_NE(registerServer_, nullptr);
        ASSERT_NE(unregisterServer_, nullptr);
    }
    // Runs even if SetUp stopped early, hence the null checks. Registering comes before
    // FreeLibrary because the function pointer leads into that module.
    void TearDown() override {
        // Whatever happened, later tests need the server registered.
        if (registerServer_) registerServer_();
        if (module_) FreeLibrary(module_);
    }

    // Holds for the state regsvr32 left and for the state after a new registration, so both must
    // produce the same entries.
    void expectRegistered() {
        EXPECT_EQ(stringValue(std::wstring(kProgId) + L"\\CLSID", nullptr),
                  guidText(CLSID_clsPlugs));
        EXPECT_EQ(stringValue(kClassKey + L"\\ProgID", nullptr), kProgId);
        auto server = stringValue(kClassKey + L"\\InprocServer32", nullptr);
        // Stops here if the value is missing, because the next line dereferences it.
        ASSERT_TRUE(server.has_value());
        EXPECT_EQ(lower(*server), lower(dllPath()));
        EXPECT_EQ(stringValue(kClassKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        for (const auto& key : interfaceKeys()) {
            EXPECT_TRUE(keyExists(key)) << "missing HKCR\\" << std::string(key.begin(), key.end());
            // This link leads from the interface to its type library, which automation marshalling
            // needs to pass the interface between apartments.
            EXPECT_EQ(stringValue(key + L"\\TypeLib", nullptr), guidText(LIBID_Tessarin));
        }
        const std::wstring lib = L"TypeLib\\" + guidText(LIBID_Tessarin) + L"\\1.0";
        EXPECT_EQ(stringValue(lib, nullptr), L"Tessarin V2 For Vantro! 3");
        // The path below the version is the language, 0 for neutral, and then the platform, win32.
        auto libPath = stringValue(lib + L"\\0\\win32", nullptr);
        ASSERT_TRUE(libPath.has_value());
        EXPECT_EQ(lower(*libPath), lower(dllPath()));
        CLSID fromProgId = {};
        // Asks COM itself in addition to reading the keys, so the ProgID has to work and not
        // merely exist.
        EXPECT_EQ(CLSIDFromProgID(kProgId, &fromProgId), S_OK);
        EXPECT_TRUE(IsEqualGUID(fromProgId, CLSID_clsPlugs));
    }

    HMODULE module_ = nullptr;
    HRESULT(WINAPI* registerServer_)() = nullptr;
    HRESULT(WINAPI* unregisterServer_)() = nullptr;
};

// SetUp registers nothing, so this sees what was there before. It stands first because the
// TearDown of any other test registers again and would hide the work of regsvr32.
TEST_F(ComServerRegistration, RegsvrLeftClassProgIdInterfacesAndLibrary) {
    expectRegistered();
}

// Compares both directions: after unregistering, the server's keys are gone and the shared ones
// remain; after registering, the full set is back.
TEST_F(ComServerRegistration, UnregisterRemovesItsKeysOnlyAndRegisterRestoresThem) {
    // The standard OLE Automation library, a neighbour under the same TypeLib key that
    // unregistering must not touch.
    const std::wstring stdole = L"TypeLib\\{00020430-0000-0000-C000-000000000046}";
    ASSERT_TRUE(keyExists(stdole));

    ASSERT_EQ(unregisterServer_(), S_OK);
    EXPECT_FALSE(keyExists(kProgId));
    EXPECT_FALSE(keyExists(kClassKey));
    for (const auto& key : interfaceKeys()) EXPECT_FALSE(keyExists(key));
    EXPECT_FALSE(keyExists(L"TypeLib\\" + guidText(LIBID_Tessarin)));
    // The shared parent key has to survive although the server's own class key below it was
    // removed.
    EXPECT_TRUE(keyExists(L"CLSID"));
    EXPECT_TRUE(keyExists(stdole));
    CLSID fromProgId = {};
    EXPECT_NE(CLSIDFromProgID(kProgId, &fromProgId), S_OK);

    // What is already gone is no failure.
    EXPECT_EQ(unregisterServer_(), S_OK);

    ASSERT_EQ(registerServer_(), S_OK);
    expectRegistered();
}

// A class key with a foreign subkey cannot be deleted whole. Unregistering must still succeed,
// take out its own subkeys and leave the rest.
TEST_F(ComServerRegistration, UnregisterLeavesForeignEntriesUnderItsKeys) {
    // Something another installer put under the class key stays, and so does its parent.
    const std::wstring foreign = kClassKey + L"\\Implemented Categories";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, foreign.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_EQ(unregisterServer_(), S_OK);
    EXPECT_TRUE(keyExists(foreign));
    EXPECT_FALSE(keyExists(kClassKey + L"\\InprocServer32"));
    EXPECT_FALSE(keyExists(kClassKey + L"\\ProgID"));
    EXPECT_FALSE(keyExists(kProgId));

    // Unregistering leaves this key in place, so the test removes it itself. RegDeleteKeyW works
    // here because the key has no subkeys.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, foreign.c_str());
    ASSERT_EQ(registerServer_(), S_OK);
    expectRegistered();
}

}  // namespace
