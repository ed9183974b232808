// Registry, window messages, message boxes and host objects on the real system.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wincom/com_ids.h"
#include "winplatform/dispatch_source.h"
#include "winplatform/system_services.h"
#include "winplatform/win_platform.h"

namespace tessarin::win {
namespace {

// The value of HKEY_CURRENT_USER as a plain 32-bit number, the form openKey takes its root in.
constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
// TearDown deletes this key with everything below it, so it must not be a key that anything else
// uses.
constexpr const char* kTestKey = "Software\\TessarinWinPlatformTest";

class WinPlatformRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &key), ERROR_SUCCESS);
        const char dir[] = "C:\\Program Files\\Chat\\Plugins";
        // sizeof counts the terminating zero, which a REG_SZ value should store: 29 characters and
        // the zero make 30 bytes.
        RegSetValueExA(key, "PluginDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof dir);
        DWORD seven = 7;
        RegSetValueExA(key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }

    SystemRegistry registry;
};

TEST_F(WinPlatformRegistry, ReadsAValueIntoTheGivenBuffer) {
    RegistryKey key = 0;
    ASSERT_EQ(registry.openKey(kHkeyCurrentUser, kTestKey, key), kErrorSuccess);
    ASSERT_NE(key, 0u);

    // Filled with spaces so that bytes the query did not touch can be told from the zero it
    // writes.
    std::vector<std::uint8_t> data(2048, ' ');
    std::uint32_t type = 0, size = 2048;
    ASSERT_EQ(registry.queryValue(key, "PluginDir", type, data, size), kErrorSuccess);
    const std::string expected = "C:\\Program Files\\Chat\\Plugins";
    EXPECT_EQ(type, static_cast<std::uint32_t>(REG_SZ));
    // size goes in as the room available and comes out as the bytes stored, here 30 with the
    // terminating zero.
    EXPECT_EQ(size, expected.size() + 1);
    EXPECT_EQ(std::string(data.begin(), data.begin() + expected.size()), expected);
    EXPECT_EQ(data[expected.size()], 0);
    EXPECT_EQ(data[expected.size() + 1], ' ');  // the rest of the buffer is left as it was

    // The query before left 30 in size, so the room has to be stated again.
    size = 2048;
    ASSERT_EQ(registry.queryValue(key, "Seven", type, data, size), kErrorSuccess);
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(size, 4u);
    // The number is stored with its low byte first, so 7 is found in data[0].
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(registry.closeKey(key), kErrorSuccess);
}

TEST_F(WinPlatformRegistry, NeverWritesPastTheBuffer) {
    RegistryKey key = 0;
    ASSERT_EQ(registry.openKey(kHkeyCurrentUser, kTestKey, key), kErrorSuccess);
    std::vector<std::uint8_t> small(8, ' ');
    std::uint32_t type = 0, size = 2048;  // claims more room than there is
    // The vector's real length must win over the size claimed: 30 bytes do not fit into 8, so the
    // query reports ERROR_MORE_DATA and must not grow the vector.
    EXPECT_EQ(registry.queryValue(key, "PluginDir", type, small, size), ERROR_MORE_DATA);
    EXPECT_EQ(small.size(), 8u);
    EXPECT_EQ(size, 30u);  // the value's own size
    registry.closeKey(key);
}

// The start-up reader keeps the key open and relies on this: a query on a handle whose key was
// deleted fails, also once a key of the same path exists again, and a fresh open finds the
// new key's value.
TEST_F(WinPlatformRegistry, AHeldKeyDeletedAndMadeAnewFailsItsQueriesAndReopens) {
    RegistryKey held = 0;
    ASSERT_EQ(registry.openKey(kHkeyCurrentUser, kTestKey, held), kErrorSuccess);
    // held is still open here, which is the point: the deletion happens behind its back.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey), ERROR_SUCCESS);
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &again), ERROR_SUCCESS);
    // Differs from the value SetUp wrote, so the text read at the end shows that it came from the
    // new key.
    const char dir[] = "D:\\Anew";
    RegSetValueExA(again, "PluginDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof dir);
    RegCloseKey(again);

    std::vector<std::uint8_t> data(2048, ' ');
    std::uint32_t type = 0, size = 2048;
    EXPECT_NE(registry.queryValue(held, "PluginDir", type, data, size), kErrorSuccess);
    registry.closeKey(held);

    RegistryKey fresh = 0;
    ASSERT_EQ(registry.openKey(kHkeyCurrentUser, kTestKey, fresh), kErrorSuccess);
    size = 2048;
    ASSERT_EQ(registry.queryValue(fresh, "PluginDir", type, data, size), kErrorSuccess);
    // size counts the terminating zero, so one is taken off: 8 bytes stored, 7 characters
    // compared.
    EXPECT_EQ(std::string(data.begin(), data.begin() + size - 1), "D:\\Anew");
    registry.closeKey(fresh);
}

TEST_F(WinPlatformRegistry, MissingKeyOrValueFails) {
    // Starts at a value that is not 0, so the 0 found afterwards must have been put there by the
    // failed openKey.
    RegistryKey key = 1234;
    EXPECT_NE(registry.openKey(kHkeyCurrentUser, "Software\\TessarinNoSuchKey", key), 0);
    EXPECT_EQ(key, 0u);
    std::vector<std::uint8_t> data(2048, ' ');
    std::uint32_t type = 0, size = 2048;
    // key is 0 after the failed open, and a query on it has to report an error as well.
    EXPECT_NE(registry.queryValue(key, "PluginDir", type, data, size), kErrorSuccess);

    ASSERT_EQ(registry.openKey(kHkeyCurrentUser, kTestKey, key), kErrorSuccess);
    size = 2048;
    EXPECT_NE(registry.queryValue(key, "NoSuchValue", type, data, size), kErrorSuccess);
    registry.closeKey(key);
}

// A top-level window that keeps what a registered message brings.
class WinPlatformWindows : public ::testing::Test {
  protected:
    // A window procedure gets no pointer to the fixture, so what it shares with the tests is
    // static. SetUp clears received and TearDown resets watched to keep the tests apart.
    static inline UINT watched = 0;
    static inline std::vector<std::u16string> received;

    static LRESULT CALLBACK proc(HWND h, UINT message, WPARAM w, LPARAM l) {
        // Message number 0 is WM_NULL, so without the first check an unset watched would match it
        // and w would be read as a pointer.
        if (watched != 0 && message == watched) {
            // The text is copied during the call because the sender owns it. Reading w as a
            // pointer works since the sender is in this same process.
            received.emplace_back(reinterpret_cast<const char16_t*>(w));
            // 42 is returned only when l arrived as 1, so one result shows that the second
            // parameter and the return value both get through.
            return l == 1 ? 42 : 0;
        }
        return DefWindowProcW(h, message, w, l);
    }

    void SetUp() override {
        received.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TessarinWinPlatformTest";
        // The class stays registered after the first test, so registering it again fails
        // harmlessly; the check on the window covers a real failure.
        RegisterClassW(&wc);
        // No parent makes it a top-level window, which a broadcast needs to reach it. It is not
        // made visible.
        window = CreateWindowExW(0, wc.lpszClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr) << "no display driver in this prefix?";
    }
    void TearDown() override {
        // Reset first, so that messages sent while the window is destroyed go to the default
        // procedure.
        watched = 0;
        DestroyWindow(window);
    }

    HWND window = nullptr;
    SystemWindowMessages windows;
};

TEST_F(WinPlatformWindows, RegisteredMessageReachesTopLevelWindowsWithItsPointer) {
    std::uint32_t message = windows.registerMessage("Tessarin_WinPlatformTest");
    ASSERT_NE(message, 0u);
    EXPECT_EQ(windows.registerMessage("Tessarin_WinPlatformTest"), message);
    // Registered message numbers are handed out at run time, so the window can be told what to
    // watch for only now.
    watched = message;

    std::u16string name = u"new name \u00E9";
    windows.sendMessage(kAllTopLevelWindows, message,
                        reinterpret_cast<std::uintptr_t>(name.c_str()), 1);
    // The entry is there as soon as sendMessage returns, though the test runs no message loop: a
    // send to a window of the same thread calls its procedure directly.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], name);

    EXPECT_EQ(windows.sendMessage(reinterpret_cast<std::uintptr_t>(window), message,
                                  reinterpret_cast<std::uintptr_t>(name.c_str()), 1),
              42);
}

// Closes the next message box with OK and keeps its title and text.
class BoxCloser {
  public:
    BoxCloser() {
        title.clear();
        text.clear();
        // The hook covers the current thread alone, so it must be set before the box opens and on
        // the thread that shows it.
        hook = SetWindowsHookExW(WH_CBT, proc, nullptr, GetCurrentThreadId());
    }
    ~BoxCloser() { UnhookWindowsHookEx(hook); }
    // Static because the hook procedure gets no object. One closer at a time, therefore, and each
    // new one clears what the last kept.
    static inline std::wstring title, text;

  private:
    static LRESULT CALLBACK proc(int code, WPARAM w, LPARAM l) {
        // At activation the dialog and its controls exist already, so the texts can be read before
        // anyone sees the box.
        if (code == HCBT_ACTIVATE) {
            HWND h = reinterpret_cast<HWND>(w);
            wchar_t cls[32] = {};
            GetClassNameW(h, cls, 32);
            // #32770 is the window class of dialogs, message boxes included; other windows being
            // activated are left alone.
            if (std::wcscmp(cls, L"#32770") == 0) {
                wchar_t buffer[512] = {};
                GetWindowTextW(h, buffer, 512);
                title = buffer;
                // A message box keeps its message in the control with id 0xFFFF.
                GetWindowTextW(GetDlgItem(h, 0xFFFF), buffer, 512);
                text = buffer;
                // Posted, not sent, so the box handles it in its own loop once activation is over.
                // It is what a click on OK brings, hence IDOK as the result of show.
                PostMessageW(h, WM_COMMAND, IDOK, 0);
            }
        }
        // Passing the event on matters here: a nonzero result from this hook would prevent the
        // activation.
        return CallNextHookEx(nullptr, code, w, l);
    }
    HHOOK hook;
};

TEST(WinPlatformBoxes, ShowsTheBoxAndReturnsTheButton) {
    // Must come before show, which would otherwise wait for a click that nobody makes.
    BoxCloser closer;
    SystemMessageBoxes boxes;
    EXPECT_EQ(boxes.show(u"line one\r\nline \u00E9", u"Error from script.", kBoxOk | kBoxIconError),
              IDOK);
    EXPECT_EQ(BoxCloser::title, L"Error from script.");
    EXPECT_EQ(BoxCloser::text, L"line one\r\nline \u00E9");
}

// An object that may or may not also be the messenger, counting its references.
class Counted final : public IDispatch {
  public:
    explicit Counted(bool messenger) : messenger_(messenger) {}
    // Starts at 1 for the test's own reference, so a wrapper holding one more makes it 2.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch ||
            (messenger_ && iid == ids::kMessengerInterface)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts down without deleting, because the tests keep these objects on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

  private:
    bool messenger_;
};

TEST(WinPlatformHostObject, HoldsOneReferenceAndFindsTheMessengerInterface) {
    EXPECT_EQ(wrapHostObject(nullptr), nullptr);

    Counted messenger(true);
    {
        HostObjectPtr wrapped = wrapHostObject(&messenger);
        EXPECT_EQ(messenger.refs, 2u);
        EXPECT_EQ(dispatchOf(wrapped), &messenger);
        ScriptObjectPtr seen = wrapped->messengerInterface();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(dispatchOf(seen), &messenger);
        // One for the test, one for wrapped and one for seen. The dispatchOf calls in between left
        // none behind.
        EXPECT_EQ(messenger.refs, 3u);
    }
    EXPECT_EQ(messenger.refs, 1u);

    Counted plain(false);
    // The temporary wrapper is gone at the end of this statement, so the count is back to 1 on the
    // next line.
    EXPECT_EQ(wrapHostObject(&plain)->messengerInterface(), nullptr);
    EXPECT_EQ(plain.refs, 1u);
}

TEST(WinPlatformWhole, HandsOutWorkingParts) {
    WinPlatform platform(nullptr);
    EXPECT_FALSE(platform.files().moduleFolder().empty());
    EXPECT_EQ(platform.codePage().decode(reinterpret_cast<const std::uint8_t*>("ab"), 2), u"ab");
    EXPECT_NE(platform.windows().registerMessage("Tessarin_WinPlatformWhole"), 0u);
    RegistryKey key = 0;
    EXPECT_EQ(platform.registry().openKey(kHkeyCurrentUser, "Software", key), kErrorSuccess);
    platform.registry().closeKey(key);
    // The script engines are COM objects, so COM has to be started on this thread before one is
    // created.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner scope releases the engine before CoUninitialize, after which its code may be
        // unloaded.
        ScriptEnginePtr engine = platform.engines().create();
        engine->setLanguage(u"JScript");
        engine->addCode(u"var x = 1;");
    }
    CoUninitialize();
}

}  // namespace
}  // namespace tessarin::win
