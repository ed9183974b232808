// The Windows-like control itself: the event inside each failing call, the filled EXCEPINFO and
// the small numbers, for every member that runs script code, on the control and on a module.
#include <gtest/gtest.h>

#include <ocidl.h>

#include <string>

#include "hostdriver/plugin_driver.h"
#include "windows_like_control.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::e2e {
namespace {

using namespace tessarin::hostdriver;
using Microsoft::WRL::ComPtr;

// Counts the Error events and reads the control's error number as each one arrives.
class Sink final : public IDispatch {
  public:
    // Borrowed, not owned. It must be set before the sink is advised, since Invoke uses it without
    // a check.
    PluginDriver* control = nullptr;
    int events = 0;
    // Keeps its old value when the number cannot be read, so a test sets it to 0 before each call
    // whose number it checks.
    long numberSeen = 0;

    // Hands out the object without counting, since the reference counts are fixed. kControlEvents
    // is answered as well because it is the first interface the connection point asks a sink for.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDispatch || iid == win::kControlEvents)
                   ? static_cast<IDispatch*>(this)
                   : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the test's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // Runs inside the failing script call and calls back into the same control, so the error it
    // reads is the one that call is about to report.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        if (id != win::member::kErrorEvent) return S_OK;
        // Counted before the error is read, so an event still shows up when reading its number
        // fails.
        ++events;
        CallResult error = control->call(L"Error", Arguments{}, DISPATCH_PROPERTYGET);
        if (!error.ok() || error.result.type() != VT_DISPATCH) return S_OK;
        PluginDriver errorObject;
        errorObject.attach(error.result.ref().pdispVal);
        CallResult number = errorObject.call(L"Number", Arguments{}, DISPATCH_PROPERTYGET);
        if (number.ok() && number.result.type() == VT_I4) numberSeen = number.result.ref().lVal;
        // The filled EXCEPINFO the tests expect afterwards therefore has to come from a copy of
        // the error taken before the event.
        errorObject.call(L"Clear", Arguments{});  // as a handler does before the call returns
        return S_OK;
    }
};

class WindowsLikeControl : public ::testing::Test {
  protected:
    // The order matters: COM first, then the installation, so that creating by ProgID reaches the
    // wrapper, and the count of living cores before the control adds its own.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(apartment_.result()));
        // When something else in the process has already installed the control, TearDown must
        // leave it in place; uninstall does not count installations.
        ownInstallation_ = !windowslike::installed();
        ASSERT_EQ(windowslike::install(), S_OK);
        coresBefore_ = windowslike::counters().coresAlive;
        ASSERT_EQ(control_.create(L"MSScriptControl.ScriptControl"), S_OK);
        Arguments language;
        language.add(std::wstring(L"VBScript"));
        ASSERT_TRUE(control_.call(L"Language", language, DISPATCH_PROPERTYPUT).ok());
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(control_.object()->QueryInterface(IID_PPV_ARGS(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(win::kControlEvents, &point_), S_OK);
        // Set before Advise, since an event may arrive from then on.
        sink_.control = &control_;
        ASSERT_EQ(point_->Advise(&sink_, &cookie_), S_OK);
    }
    // Also runs when SetUp stopped half-way, hence the check of point_. The connection point holds
    // the core and its container, so it has to go along with the control before the cores are
    // counted.
    void TearDown() override {
        if (point_) point_->Unadvise(cookie_);
        point_.Reset();
        control_.release();
        // Nothing of the control outlives its last reference.
        EXPECT_EQ(windowslike::counters().coresAlive, coresBefore_);
        if (ownInstallation_) windowslike::uninstall();
    }

    // Declared first and so destroyed last: the COM members below must release their objects while
    // the apartment is still initialised.
    ComApartment apartment_;
    bool ownInstallation_ = false;
    int coresBefore_ = 0;
    PluginDriver control_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    Sink sink_;
};

TEST_F(WindowsLikeControl, EveryFailingScriptCallRaisesTheEventAndFillsTheExcepInfo) {
    CallResult added = control_.call(L"Modules", Arguments{}, DISPATCH_PROPERTYGET);
    ASSERT_TRUE(added.ok() && added.result.type() == VT_DISPATCH) << added.describe();
    PluginDriver modules;
    modules.attach(added.result.ref().pdispVal);
    Arguments moduleName;
    moduleName.add(std::wstring(L"m")).add(static_cast<IDispatch*>(nullptr));
    CallResult made = modules.call(L"Add", moduleName);
    ASSERT_TRUE(made.ok() && made.result.type() == VT_DISPATCH) << made.describe();
    PluginDriver module;
    module.attach(made.result.ref().pdispVal);

    const std::wstring raise = L"Err.Raise 1000, \"src\", \"desc\"";
    // The sink is connected to the control alone, yet a failure in the module has to reach it too.
    for (PluginDriver* target : {&control_, &module}) {
        for (const wchar_t* member : {L"AddCode", L"ExecuteStatement", L"Eval"}) {
            SCOPED_TRACE(std::string(target == &module ? "module " : "control ") +
                         std::string(member, member + wcslen(member)));
            const int before = sink_.events;
            sink_.numberSeen = 0;
            Arguments code;
            // Eval takes an expression and Err.Raise is a statement, so a failing conversion is
            // used instead. It gives a type mismatch, number 13, which is 0x800A000D as an
            // HRESULT.
            code.add(std::wstring(member) == L"Eval" ? L"CLng(\"x\")" : raise);
            CallResult call = target->call(member, code);
            EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << call.describe();
            // The sink counts across all six calls, so each is compared with the count just before
            // it.
            EXPECT_EQ(sink_.events, before + 1);
            if (std::wstring(member) == L"Eval") {
                EXPECT_EQ(call.scode, static_cast<SCODE>(0x800A000D)) << call.describe();
                EXPECT_EQ(sink_.numberSeen, 13);
            } else {
                // 1000 is 0x3E8, so the call's scode is 0x800A03E8 while the error object shows
                // the sink plain 1000.
                EXPECT_EQ(call.scode, static_cast<SCODE>(0x800A03E8)) << call.describe();
                EXPECT_EQ(call.source, L"src");
                EXPECT_EQ(call.description, L"desc");
                EXPECT_EQ(sink_.numberSeen, 1000);
            }
        }
    }

    // Run: the event for a script error, none for a missing procedure.
    Arguments procedure;
    // Adding this code only defines the procedure and must succeed; the raise comes when Run calls
    // it.
    procedure.add(std::wstring(L"Sub Fails()\r\n    Err.Raise 1001, \"s\", \"d\"\r\nEnd Sub\r\n"));
    ASSERT_TRUE(module.call(L"AddCode", procedure).ok());
    // Run takes the procedure's arguments as an array of variants. It is empty here, passed by
    // reference, and still belongs to the test, which destroys it after the loop.
    SAFEARRAY* none = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    for (const wchar_t* name : {L"Fails", L"Missing"}) {
        const int before = sink_.events;
        Arguments run;
        run.add(std::wstring(name)).addRef(&none);
        CallResult call = module.call(L"Run", run);
        EXPECT_FALSE(call.ok()) << call.describe();
        EXPECT_EQ(sink_.events, before + (std::wstring(name) == L"Fails" ? 1 : 0)) << toUtf8(name);
    }
    SafeArrayDestroy(none);
}

TEST_F(WindowsLikeControl, AnEmptyExcepInfoCanBeAskedFor) {
    // Acts for as long as it is in scope, so it has to stand before the call and outlive it.
    windowslike::EmptyExcepInfo empty;
    Arguments code;
    // An unfinished Sub line fails when it is compiled, so this also covers an error that no
    // running code raised.
    code.add(std::wstring(L"Sub Broken(\r\n"));
    CallResult call = control_.call(L"AddCode", code);
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << call.describe();
    // Only the call's own error information is suppressed; the event still arrives once and the
    // HRESULT above is unchanged.
    EXPECT_EQ(sink_.events, 1);
    EXPECT_EQ(call.source, L"");
    EXPECT_EQ(call.description, L"");
    EXPECT_EQ(call.scode, 0);
}

TEST(WindowsLikeNumbers, OnlyAScriptErrorsHresultBecomesItsLowWord) {
    EXPECT_EQ(windowslike::shownNumber(static_cast<long>(0x800A000D)), 13);
    // 0x03EA is 1002. In the next check the high word is 0x8000, not 0x800A, so the number must
    // come back whole.
    EXPECT_EQ(windowslike::shownNumber(static_cast<long>(0x800A03EA)), 1002);
    EXPECT_EQ(windowslike::shownNumber(static_cast<long>(0x80004005)),
              static_cast<long>(0x80004005));
    EXPECT_EQ(windowslike::shownNumber(1000), 1000);
    EXPECT_EQ(windowslike::shownNumber(0), 0);
}

}  // namespace
}  // namespace tessarin::e2e
