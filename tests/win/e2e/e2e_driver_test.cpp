// The host driver itself, checked against the real user32/ole32 of the prefix and a small
// dispatch object of the test's own, so an end-to-end failure points at the plug-in.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "hostdriver/box_watcher.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"

using namespace tessarin::hostdriver;

namespace {

// Answers "Swap" (DISPID 7): records what it was given and writes "out" and 42 through its
// by-reference parameters; "Fail" (DISPID 8) fails with DISP_E_EXCEPTION and an EXCEPINFO.
class RecordingObject final : public IDispatch {
  public:
    // Filled by walking the argument array backwards, since IDispatch passes the last parameter
    // first.
    std::vector<VARTYPE> types;  // in parameter-list order
    std::wstring firstText;
    long number = 0;
    WORD flags = 0;

    // Hands out the pointer without AddRef, which works because the reference counts here are
    // fixed and never destroy the object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The tests keep this object on the stack, so its lifetime is the scope's and the counts are
    // constants.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Reports no type information, so a caller has only GetIDsOfNames to go by.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                            DISPID* ids) override {
        // Names match without regard to case, as COM names do; the comma expression stores the id
        // and then returns S_OK.
        if (_wcsicmp(names[0], L"Swap") == 0) return *ids = 7, S_OK;
        if (_wcsicmp(names[0], L"Fail") == 0) return *ids = 8, S_OK;
        *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT*) override {
        flags = wFlags;
        // Returns before the parameters are touched, because "Fail" is called with an empty list.
        if (id == 8) {
            info->scode = DISP_E_BADINDEX;
            // The strings in an EXCEPINFO belong to the caller once the call returns, and the
            // caller must free them.
            info->bstrSource = SysAllocString(L"Recorder");
            info->bstrDescription = SysAllocString(L"Subscript out of range");
            return DISP_E_EXCEPTION;
        }
        types.clear();
        // The decrement happens inside the test so that the unsigned index can reach 0 without
        // wrapping: four arguments are visited as 3, 2, 1, 0.
        for (UINT i = params->cArgs; i-- > 0;) types.push_back(params->rgvarg[i].vt);
        // The first parameter sits at the end of the array, and the last two parameters at indexes
        // 1 and 0. "Swap" therefore needs its by-reference string and number to come last.
        VARIANT& first = params->rgvarg[params->cArgs - 1];
        firstText = first.vt == VT_BSTR ? first.bstrVal : L"?";
        VARIANT& text = params->rgvarg[1];
        VARIANT& count = params->rgvarg[0];
        // Read before the 42 below overwrites it, so the test can see the incoming value.
        number = *count.plVal;
        // A callee that replaces an in/out BSTR must free the old one first, or the "in" string
        // would leak.
        SysFreeString(*text.pbstrVal);
        *text.pbstrVal = SysAllocString(L"out");
        *count.plVal = 42;
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }
};

TEST(HostDriver, CallsByNameInParameterOrderAndCopiesByReferenceValuesBack) {
    ComApartment apartment;
    RecordingObject object;
    PluginDriver driver;
    driver.attach(&object);

    Bstr text(L"in");
    LONG count = 5;
    Arguments args;
    // Added in the order of the declared parameters; the driver has to reverse them for the call.
    args.add(std::wstring(L"first")).add(3L).addRef(text.addressof()).addRef(&count);
    // Lower case on purpose: the object answers to "Swap", and the name is looked up without
    // regard to case.
    CallResult call = driver.call(L"swap", args);

    ASSERT_TRUE(call.ok()) << call.describe();
    EXPECT_EQ(call.dispid, 7);
    EXPECT_EQ(object.flags, DISPATCH_METHOD);
    // Parameter order again after the object undid the reversal, with the two references keeping
    // their VT_BYREF flag.
    EXPECT_EQ(object.types,
              (std::vector<VARTYPE>{VT_BSTR, VT_I4, VT_BYREF | VT_BSTR, VT_BYREF | VT_I4}));
    EXPECT_EQ(object.firstText, L"first");
    EXPECT_EQ(object.number, 5);
    // The object replaced the string through the pointer, so the new text shows in the caller's
    // own variable.
    EXPECT_EQ(text.text(), L"out");
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(call.result.isTrue());
}

TEST(HostDriver, ReportsUnknownNamesAndExceptionInfo) {
    ComApartment apartment;
    RecordingObject object;
    PluginDriver driver;
    driver.attach(&object);

    CallResult missing = driver.call(L"Configure", Arguments{});
    // The lookup fails before there is anything to invoke, and hr carries the lookup's own error.
    EXPECT_FALSE(missing.nameFound);
    EXPECT_EQ(missing.hr, DISP_E_UNKNOWNNAME);

    CallResult failed = driver.call(L"Fail", Arguments{});
    EXPECT_TRUE(failed.nameFound);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.source, L"Recorder");
    EXPECT_EQ(failed.description, L"Subscript out of range");
    // The hr says only that an exception was raised; the error number comes from the scode in the
    // EXCEPINFO.
    EXPECT_EQ(failed.errorNumber(), DISP_E_BADINDEX);
    EXPECT_TRUE(failed.result.isEmpty());
}

TEST(HostDriver, MessengerStandInOffersTheMessengerInterfaceAndThePlainOneDoesNot) {
    ComApartment apartment;
    auto messenger = StandInObject::messenger(L"me@example.com");
    auto plain = StandInObject::plain();

    IUnknown* found = nullptr;
    ASSERT_EQ(messenger->QueryInterface(tessarin::ids::kMessengerInterface,
                                        reinterpret_cast<void**>(&found)),
              S_OK);
    // Gives back the reference that the successful QueryInterface added.
    found->Release();
    EXPECT_EQ(
        plain->QueryInterface(tessarin::ids::kMessengerInterface, reinterpret_cast<void**>(&found)),
        E_NOINTERFACE);

    PluginDriver driver;
    driver.attach(messenger.Get());
    CallResult name = driver.call(L"mysigninname", Arguments{}, DISPATCH_PROPERTYGET);
    ASSERT_TRUE(name.ok()) << name.describe();
    ASSERT_EQ(name.result.type(), VT_BSTR);
    EXPECT_STREQ(name.result.ref().bstrVal, L"me@example.com");
    // The read was asked for as "mysigninname" but is recorded under the member's own spelling.
    EXPECT_EQ(messenger->reads(), std::vector<std::wstring>{L"MySigninName"});
    // Read-only: a put finds no member.
    Arguments value;
    value.add(std::wstring(L"x"));
    EXPECT_FALSE(driver.call(L"MyStatus", value, DISPATCH_PROPERTYPUT).ok());
    driver.release();
}

TEST(HostDriver, BoxWatcherRecordsBoxesInOrderAndClosesThem) {
    BoxWatcher watcher;
    ASSERT_TRUE(watcher.installed());

    // MessageBoxW blocks until its box is closed, so the test gets past this line only because the
    // watcher closes it; IDOK is the answer of the sole button.
    EXPECT_EQ(MessageBoxW(nullptr, L"first text", L"First", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"line 1\r\nline 2", L"Second", MB_OK | MB_ICONERROR), IDOK);

    ASSERT_EQ(watcher.boxes().size(), 2u);
    EXPECT_EQ(watcher.boxes()[0].title, L"First");
    EXPECT_EQ(watcher.boxes()[0].text, L"first text");
    EXPECT_FALSE(watcher.boxes()[0].hasIcon);
    EXPECT_EQ(watcher.boxes()[0].buttons, 1);
    EXPECT_EQ(watcher.boxes()[1].title, L"Second");
    EXPECT_EQ(watcher.boxes()[1].text, L"line 1\r\nline 2");
    EXPECT_TRUE(watcher.boxes()[1].hasIcon);
    EXPECT_EQ(watcher.boxes()[1].buttons, 1);
}

TEST(HostDriver, BoxWatcherRunsAQueuedActionWhileTheBoxIsOpen) {
    BoxWatcher watcher;
    ASSERT_TRUE(watcher.installed());
    bool outerOpenDuringAction = false;
    // The action is queued first and runs from within the modal loop of the next box to open.
    watcher.whileNextBoxOpen([&] {
        // One recorded box at this point means the outer one was recorded as it opened, before its
        // action ran.
        outerOpenDuringAction = watcher.boxes().size() == 1;
        // A box from inside the action nests in the first one's modal loop.
        MessageBoxW(nullptr, L"inner", L"Nested", MB_OK);
    });
    // Returns only after the inner box has been closed too, since that one runs inside this one's
    // loop.
    EXPECT_EQ(MessageBoxW(nullptr, L"outer", L"Outer", MB_OK), IDOK);

    EXPECT_TRUE(outerOpenDuringAction);
    EXPECT_EQ(watcher.pendingActions(), 0u);
    ASSERT_EQ(watcher.boxes().size(), 2u);
    // The outer box comes first although it closes last, because the order is that of opening.
    EXPECT_EQ(watcher.boxes()[0].text, L"outer");
    EXPECT_EQ(watcher.boxes()[1].text, L"inner");
}

TEST(HostDriver, HostWindowDecodesToastAndNameSentToEveryTopLevelWindow) {
    HostWindow window;
    ASSERT_NE(window.handle(), nullptr);
    std::wstring message = L"hello";
    std::wstring program = L"prog";
    // Five 32-bit words: title address, message address, program address, sound flag and a
    // reserved word. The casts keep whole addresses only where pointers are 32 bits wide.
    std::uint32_t record[5] = {
        0, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(message.c_str())),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(program.c_str())), 0xFFFFFFFFu,
        0};
    // SendMessage returns after the receivers have handled the message, so the record and its
    // strings may live on this stack. Registering the same name gives the same message number in
    // every process of the session.
    SendMessageA(reinterpret_cast<HWND>(-1), RegisterWindowMessageA("Vantro_DisplayToast"),
                 reinterpret_cast<WPARAM>(record), 1);
    std::wstring name = L"New \u00e9 name";
    // Set before the message goes out, as the window replies with it while handling the name.
    window.setNameAnswer = 7;
    SendMessageA(reinterpret_cast<HWND>(-1), RegisterWindowMessageA("Vantro_SetName"),
                 reinterpret_cast<WPARAM>(name.c_str()), 1);

    ASSERT_EQ(window.toasts().size(), 1u);
    const ToastRecord& toast = window.toasts()[0];
    // A zero address is decoded as an empty title instead of being followed.
    EXPECT_EQ(toast.titleAddress, 0u);
    EXPECT_EQ(toast.title, L"");
    EXPECT_EQ(toast.message, L"hello");
    EXPECT_EQ(toast.program, L"prog");
    // The word 0xFFFFFFFF reads as -1 once taken as signed.
    EXPECT_EQ(toast.soundFlag, -1);
    EXPECT_EQ(toast.reserved, 0u);
    EXPECT_EQ(toast.lParam, 1);
    ASSERT_EQ(window.names().size(), 1u);
    EXPECT_EQ(window.names()[0].name, name);
    EXPECT_EQ(window.names()[0].answered, 7);
}

TEST(HostDriver, RegistryHelpersSetPluginDirAndTheStandInEngines) {
    ComApartment apartment;
    // The accented letter checks that the path survives the round trip beyond ASCII.
    ASSERT_EQ(setPluginDir(L"C:\\Plugins \u00e9"), ERROR_SUCCESS);
    EXPECT_EQ(readPluginDir(), std::wstring(L"C:\\Plugins \u00e9"));
    const char raw[] = {'C', ':', '\\', 'x', '\0'};
    // Writes the bytes under a type of the caller's choosing; sizeof counts the terminating zero,
    // five bytes in all.
    ASSERT_EQ(setPluginDirRaw(REG_EXPAND_SZ, raw, sizeof raw), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // RRF_NOEXPAND keeps the value's stored type visible; the null data pointer asks for type and
    // size only.
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, kHostKeyPath, kPluginDirValue,
                           RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    ASSERT_EQ(deletePluginDir(), ERROR_SUCCESS);
    EXPECT_FALSE(readPluginDir().has_value());

    ASSERT_EQ(addStandInEngines(), ERROR_SUCCESS);
    CLSID perl;
    ASSERT_EQ(CLSIDFromProgID(L"Perlscript", &perl), S_OK);
    EXPECT_TRUE(IsEqualCLSID(perl, tessarin::win::kJScriptEngine));
    // Removing one engine must leave the others registered, and it can be added back by itself.
    ASSERT_EQ(removeStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
    EXPECT_FALSE(standInEngineRegistered(StandInEngine::PerlScript));
    EXPECT_TRUE(standInEngineRegistered(StandInEngine::Python));
    ASSERT_EQ(addStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
    EXPECT_TRUE(standInEngineRegistered(StandInEngine::PerlScript));

    // A Unix path is placed on drive Z:, which Wine maps to the root directory by default, with
    // its slashes turned round; a path that already has a drive comes back unchanged.
    EXPECT_EQ(winePathOf(L"/work/a b/c"), L"Z:\\work\\a b\\c");
    EXPECT_EQ(winePathOf(L"C:\\x"), L"C:\\x");
}

}  // namespace
