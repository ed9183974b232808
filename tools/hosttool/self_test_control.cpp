// The self-test's look at the Script Control itself, without the plug-in: the facts the
// project's Windows double assumes, each compared with the expectations.
#include <windows.h>
#include <ocidl.h>

#include "hostdriver/plugin_driver.h"
#include "hosttool/script_files.h"
#include "hosttool/self_test.h"
#include "wincom/com_owners.h"
#include "wincom/unknown_base.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::hostdriver {

namespace {

using Microsoft::WRL::ComPtr;

// Counts the control's Error events.
class ErrorSink final : public com::UnknownBase<IDispatch> {
  public:
    int raised = 0;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        // No type information is offered, which matches E_NOTIMPL from GetTypeInfo. Events arrive
        // by DISPID through Invoke, so names need no resolving either.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // Other events are accepted and ignored; S_OK goes back either way.
        if (id == win::member::kErrorEvent) ++raised;
        return S_OK;
    }

  private:
    // The control's event interface is a dispinterface, so a query for its IID is answered with
    // the plain IDispatch pointer. Without this, a connection point that asks for that IID would
    // refuse the sink.
    void* interfaceFor(REFIID iid) noexcept override {
        if (iid == win::kControlEvents) return static_cast<IDispatch*>(this);
        return UnknownBase::interfaceFor(iid);
    }
};

struct ErrorFacts {
    long number = 0;
    std::wstring source;
};

// A control of the self-test's own with one language, its Error event advised where it is
// offered.
class Control {
  public:
    explicit Control(const wchar_t* language) {
        HRESULT hr =
            CoCreateInstance(win::kScriptControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(object_.GetAddressOf()));
        // ready_ stays false and cookie_ 0, so the destructor has nothing to undo.
        if (FAILED(hr)) return;
        driver_.attach(object_.Get());
        Arguments name;
        name.add(std::wstring(language));
        // Readiness depends on the language alone. A control without the event connection is still
        // usable and simply counts no events.
        ready_ = driver_.call(L"Language", name, DISPATCH_PROPERTYPUT).ok();
        ComPtr<IConnectionPointContainer> container;
        if (SUCCEEDED(object_.As(&container)) &&
            SUCCEEDED(container->FindConnectionPoint(win::kControlEvents, &point_))) {
            sink_ = com::adopt(new ErrorSink);
            // A cookie of 0 stands for no connection, and the destructor skips Unadvise for it.
            if (FAILED(point_->Advise(sink_.Get(), &cookie_))) cookie_ = 0;
        }
    }
    ~Control() {
        if (cookie_) point_->Unadvise(cookie_);
    }
    // A copy would hold the same cookie and end the same connection a second time.
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool ready() const { return ready_; }
    int eventsRaised() const { return sink_ ? sink_->raised : 0; }

    CallResult addCode(const std::wstring& code) const {
        Arguments args;
        args.add(code);
        return driver_.call(L"AddCode", args);
    }
    // Run with no arguments for the procedure: an empty array, by reference, as the plug-in
    // passes its arguments.
    CallResult run(const std::wstring& procedure) const {
        // A vector of zero VARIANTs with lower bound 0. The call receives the address of this
        // local, so the array is destroyed only after Run has returned.
        SAFEARRAY* none = SafeArrayCreateVector(VT_VARIANT, 0, 0);
        Arguments args;
        args.add(procedure).addRef(&none);
        CallResult result = driver_.call(L"Run", args);
        if (none) SafeArrayDestroy(none);
        return result;
    }
    // The control's error object, read and cleared.
    ErrorFacts error() const {
        // The defaults, number 0 and an empty source, are returned when the control gives no error
        // object, and a field of an unexpected type keeps its default.
        ErrorFacts facts;
        CallResult error = driver_.call(L"Error", Arguments{}, DISPATCH_PROPERTYGET);
        if (!error.ok() || error.result.type() != VT_DISPATCH) return facts;
        PluginDriver details;
        details.attach(error.result.ref().pdispVal);
        CallResult number = details.call(L"Number", Arguments{}, DISPATCH_PROPERTYGET);
        if (number.result.type() == VT_I4) facts.number = number.result.ref().lVal;
        CallResult source = details.call(L"Source", Arguments{}, DISPATCH_PROPERTYGET);
        if (source.result.type() == VT_BSTR) facts.source = textOf(source.result.ref().bstrVal);
        // Clearing lets the next snippet's facts be read without this error left behind.
        details.call(L"Clear", Arguments{});
        return facts;
    }

  private:
    ComPtr<IDispatch> object_;
    PluginDriver driver_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<ErrorSink> sink_;
    DWORD cookie_ = 0;
    bool ready_ = false;
};

// Numbers whose high word is 0x800A are shown as an HRESULT, others in decimal: 0x800A03E8 passes
// the mask, while 1000 (0x000003E8) masks to 0 and gives "1000". The unsigned copy keeps the
// comparison free of the sign.
std::wstring numberText(long number) {
    const unsigned long bits = static_cast<unsigned long>(number);
    if ((bits & 0xFFFF0000UL) == 0x800A0000UL) return hresultText(number);
    return std::to_wstring(number);
}

const wchar_t* excepInfoText(ExcepInfo info) {
    switch (info) {
        case ExcepInfo::Empty:
            return L"empty";
        case ExcepInfo::NumberOnly:
            return L"the number alone";
        case ExcepInfo::Filled:
            return L"filled (number, description, source)";
    }
    return L"";
}

// Confirmation is exact equality of the two texts, so callers must format the expected and the
// seen value the same way.
void add(SelfTestReport& report, const std::wstring& name, const std::wstring& expected,
         const std::wstring& seen) {
    report.assumptions.push_back({name, expected, seen, expected == seen});
}

// The Language text the plug-in gives the engine in the member.
std::wstring languageText(ScriptEnginePtr ScriptEngineMembers::*member) {
    return wide(languageIn(member).language);
}

// The source text the plug-in tells the engine's compile errors by.
std::wstring compilePhrase(ScriptEnginePtr ScriptEngineMembers::*member) {
    return wide(languageIn(member).compilePhrase);
}

}  // namespace

// Each fact comes from a small script made to fail in one particular way, after which error()
// reads the outcome and clears it for the next. A language that cannot be set adds a single "not
// available" entry; VBScript's absence does not keep JScript from being examined.
void checkControlFacts(SelfTestReport& report) {
    const ControlExpectations& expected = *report.expectations;
    Control vbscript(languageText(&ScriptEngineMembers::myPlugVbs).c_str());
    if (!vbscript.ready()) {
        add(report, L"the Script Control with VBScript", L"available", L"not available");
    } else {
        // Err.Raise takes number, source, description, so the source is "a" and the description
        // "b"; the test for Filled below relies on that order.
        vbscript.addCode(L"Sub Fails()\r\n    Err.Raise 1000, \"a\", \"b\"\r\nEnd Sub\r\n");
        CallResult failing = vbscript.run(L"Fails");
        add(report, L"Error event raised inside the failing call",
            expected.errorEventInsideCall ? L"raised" : L"not raised",
            vbscript.eventsRaised() > 0 ? L"raised" : L"not raised");
        ExcepInfo seen = ExcepInfo::Empty;
        // Both texts must match for Filled. An error number with either text missing or different
        // counts as the number alone.
        if (failing.errorNumber() != 0)
            seen = failing.description == L"b" && failing.source == L"a" ? ExcepInfo::Filled
                                                                         : ExcepInfo::NumberOnly;
        add(report, L"the failing call's EXCEPINFO", excepInfoText(expected.excepInfo),
            excepInfoText(seen));
        // Script errors carry their number in the low word: 1000 is 0x3E8, hence 0x800A03E8.
        // shownNumber turns this into the form expected of this control.
        ErrorFacts raised = vbscript.error();
        add(report, L"a script error's number (Err.Raise 1000)",
            numberText(expected.shownNumber(static_cast<long>(0x800A03E8))),
            numberText(raised.number));
        // This compiles, since CLng("abc") fails only when the procedure runs, so the source read
        // is that of a run-time error.
        vbscript.addCode(L"Sub Mismatch()\r\n    x = CLng(\"abc\")\r\nEnd Sub\r\n");
        vbscript.run(L"Mismatch");
        add(report, L"VBScript run-time error source", kVBScriptRuntimeSource,
            vbscript.error().source);
        // The unclosed parameter list fails in AddCode itself, so nothing needs to be run before
        // the error is read.
        vbscript.addCode(L"Sub Broken(\r\n");
        add(report, L"VBScript compilation error source",
            compilePhrase(&ScriptEngineMembers::myPlugVbs), vbscript.error().source);
    }
    Control jscript(languageText(&ScriptEngineMembers::myPlugJs).c_str());
    if (!jscript.ready()) {
        add(report, L"the Script Control with JScript", L"available", L"not available");
        return;
    }
    jscript.addCode(L"?");
    // Read once and kept, because error() clears the control's error and both the number and the
    // source are compared below.
    ErrorFacts syntax = jscript.error();
    // The expected number is the low word joined to 0x800A0000; a value of 1002 (0x3EA), for
    // example, would give 0x800A03EA.
    add(report, L"JScript syntax error number (\"?\")",
        numberText(
            expected.shownNumber(static_cast<long>(0x800A0000UL) | expected.jscriptSyntaxError)),
        numberText(syntax.number));
    add(report, L"JScript compilation error source", compilePhrase(&ScriptEngineMembers::myPlugJs),
        syntax.source);
    // Assigning to a property of null is valid syntax and fails only when Fails runs.
    jscript.addCode(L"function Fails() { null.x = 1; }");
    jscript.run(L"Fails");
    add(report, L"JScript run-time error source", kJScriptRuntimeSource, jscript.error().source);
}

}  // namespace tessarin::hostdriver
