// The engine layer's calls against a scripted stand-in for the control: how Run hands over its
// arguments and takes back what the engine left in them, which number, description and source
// a failure carries, and that a script error is reported once whether or not the control
// raises its Error event.
#include <windows.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winplatform/script_control.h"

namespace tessarin::win {
namespace {

// Answers QueryInterface for IUnknown, IDispatch and one more; lives on the test's stack.
template <typename Interface>
class StackObject : public Interface {
  public:
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class StubDispatch : public StackObject<IDispatch> {
  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        ADD_FAILURE() << "no name may be looked up";
        return E_NOTIMPL;
    }
};

// The control's error object.
class StubError final : public StubDispatch {
  public:
    std::int32_t number = 0;
    std::wstring description, source;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDispatch) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        if (id == member::kClear) {
            number = 0;
            description.clear();
            source.clear();
            return S_OK;
        }
        if (id == member::kNumber) {
            V_VT(result) = VT_I4;
            V_I4(result) = number;
            return S_OK;
        }
        const std::wstring* text = id == member::kDescription ? &description
                                   : id == member::kSource    ? &source
                                                              : nullptr;
        if (!text) return DISP_E_MEMBERNOTFOUND;
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = SysAllocString(text->c_str());
        return S_OK;
    }
};

class StubControl;

class StubPoint final : public StackObject<IConnectionPoint> {
  public:
    ComPtr<IDispatch> sink;
    int unadvised = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* unknown, DWORD* cookie) override {
        unknown->QueryInterface(IID_PPV_ARGS(&sink));
        *cookie = 7;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        EXPECT_EQ(cookie, 7u);
        ++unadvised;
        sink.Reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

class StubContainer final : public StackObject<IConnectionPointContainer> {
  public:
    StubPoint point;
    bool refuses = true;  // as the control under Wine does
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        *out = nullptr;
        if (refuses) return E_NOTIMPL;
        if (iid != kControlEvents) return E_NOINTERFACE;
        *out = &point;
        return S_OK;
    }
};

// Run fails the way it is told to, after writing new texts into by-reference arguments.
class StubControl final : public StubDispatch {
  public:
    StubError error;
    StubContainer events;
    HRESULT runResult = S_OK;
    SCODE scode = 0;
    WORD wCode = 0;
    std::wstring description, source;
    int errorFetches = 0;  // gets of the error object
    // Called once inside the next Run, after it took its arguments; e.g. a nested run.
    std::function<void()> duringRun;
    std::vector<std::wstring> procedures;         // the name each Run was handed
    std::vector<std::wstring> textsAfterNesting;  // this Run's texts once duringRun returned
    // What Run was handed.
    UINT argumentCount = 0;
    VARTYPE arrayType = VT_EMPTY;
    UINT dimensions = 0;
    LONG lowerBound = -1;
    std::vector<VARTYPE> elementTypes;
    std::vector<std::wstring> elementTexts;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch)
            *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IConnectionPointContainer)
            *out = static_cast<IConnectionPointContainer*>(&events);
        else
            *out = nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT*) override {
        if (id == member::kError) {
            ++errorFetches;
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = &error;
            return S_OK;
        }
        if (id != member::kRun) return DISP_E_MEMBERNOTFOUND;
        argumentCount = params->cArgs;
        VARIANT& array = params->rgvarg[0];  // the last argument comes first
        arrayType = V_VT(&array);
        BSTR name = V_BSTR(&params->rgvarg[1]);
        procedures.emplace_back(name, SysStringLen(name));
        if (arrayType == (VT_BYREF | VT_ARRAY | VT_VARIANT)) takeArguments(*V_ARRAYREF(&array));
        if (duringRun) {
            std::function<void()> nested = std::move(duringRun);
            duringRun = nullptr;
            nested();
            textsAfterNesting = {std::wstring(name, SysStringLen(name))};
            VARIANT* elements = nullptr;
            SAFEARRAY* own = *V_ARRAYREF(&array);
            SafeArrayAccessData(own, reinterpret_cast<void**>(&elements));
            for (ULONG i = 0; i < own->rgsabound[0].cElements; ++i) {
                BSTR text = V_VT(&elements[i]) == (VT_BYREF | VT_BSTR) ? *V_BSTRREF(&elements[i])
                                                                       : V_BSTR(&elements[i]);
                textsAfterNesting.emplace_back(text, SysStringLen(text));
            }
            SafeArrayUnaccessData(own);
        }
        if (events.point.sink) {  // the control raises its event inside the failing call
            DISPPARAMS none{};
            events.point.sink->Invoke(member::kErrorEvent, IID_NULL, 0, DISPATCH_METHOD, &none,
                                      nullptr, nullptr, nullptr);
        }
        if (runResult == DISP_E_EXCEPTION) {
            info->scode = scode;
            info->wCode = wCode;
            info->bstrDescription =
                description.empty() ? nullptr : SysAllocString(description.c_str());
            info->bstrSource = source.empty() ? nullptr : SysAllocString(source.c_str());
        }
        return runResult;
    }

  private:
    void takeArguments(SAFEARRAY* array) {
        dimensions = SafeArrayGetDim(array);
        SafeArrayGetLBound(array, 1, &lowerBound);
        LONG upper = -1;
        SafeArrayGetUBound(array, 1, &upper);
        VARIANT* elements = nullptr;
        SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
        for (LONG i = 0; i <= upper - lowerBound; ++i) {
            elementTypes.push_back(V_VT(&elements[i]));
            if (V_VT(&elements[i]) == (VT_BYREF | VT_BSTR)) {
                BSTR* text = V_BSTRREF(&elements[i]);
                elementTexts.emplace_back(*text, SysStringLen(*text));
                SysFreeString(*text);
                *text = SysAllocString((L"back " + std::to_wstring(i)).c_str());
            } else if (V_VT(&elements[i]) == VT_BSTR) {
                elementTexts.emplace_back(V_BSTR(&elements[i]), SysStringLen(V_BSTR(&elements[i])));
            }
        }
        SafeArrayUnaccessData(array);
    }
};

class WinPlatformDispatch : public ::testing::Test {
  protected:
    WinPlatformDispatch() : state(std::make_shared<EngineState>()) { state->control = &control; }
    ~WinPlatformDispatch() override { disconnectErrorEvent(*state); }

    void run(ScriptArguments& args) {
        std::optional<Failure> failure;
        if (!runScriptProcedure(state, &control, u"Proc", args, &failure)) throw failure.value();
    }
    bool tryRun(ScriptArguments& args) {
        return runScriptProcedure(state, &control, u"Proc", args, nullptr);
    }
    Failure runFailure() {
        ScriptArguments none;
        try {
            run(none);
        } catch (const Failure& failure) {
            return failure;
        }
        ADD_FAILURE() << "no failure";
        return Failure(0, u"");
    }
    void countReports() {
        connectErrorEvent(state, [this] {
            ++reports;
            control.error.number = 0;
        });
    }

    StubControl control;
    EngineStatePtr state;
    int reports = 0;
};

TEST_F(WinPlatformDispatch, RunHandsOverAReferenceToAFreshArrayAndTakesBackTheTexts) {
    ScriptArguments args = {u"first", u"second \u00E9"};
    run(args);
    EXPECT_EQ(control.argumentCount, 2u);
    EXPECT_EQ(control.arrayType, VT_BYREF | VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(control.dimensions, 1u);
    EXPECT_EQ(control.lowerBound, 0);
    EXPECT_EQ(control.elementTypes, (std::vector<VARTYPE>{VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR}));
    EXPECT_EQ(control.elementTexts, (std::vector<std::wstring>{L"first", L"second \u00E9"}));
    EXPECT_EQ(args, (ScriptArguments{u"back 0", u"back 1"}));

    // A later run is given the texts the engine left behind.
    control.elementTexts.clear();
    run(args);
    EXPECT_EQ(control.elementTexts, (std::vector<std::wstring>{L"back 0", L"back 1"}));
}

TEST_F(WinPlatformDispatch, NoArgumentsGiveAnEmptyArray) {
    ScriptArguments none;
    run(none);
    EXPECT_EQ(control.arrayType, VT_BYREF | VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(control.dimensions, 1u);
    EXPECT_EQ(control.lowerBound, 0);
    EXPECT_TRUE(control.elementTypes.empty());
}

TEST_F(WinPlatformDispatch, ByValueArgumentsAreCopiesTheCallerKeeps) {
    state->argumentsByValue = true;
    ScriptArguments args = {u"a", u""};
    run(args);
    EXPECT_EQ(control.elementTypes, (std::vector<VARTYPE>{VT_BSTR, VT_BSTR}));
    EXPECT_EQ(control.elementTexts, (std::vector<std::wstring>{L"a", L""}));
    EXPECT_EQ(args, (ScriptArguments{u"a", u""}));
}

// The array is kept from one run to the next: each run still finds exactly its own arguments,
// whatever the count, the texts and the way they are passed in the run before.
TEST_F(WinPlatformDispatch, EachRunFindsItsOwnArgumentsInTheKeptArray) {
    const struct {
        bool byValue;
        ScriptArguments args;
    } runs[] = {
        {false, {u"a", u"b"}}, {true, {u"c"}},       {true, {u"c", u"d"}}, {true, {u"e", u"d"}},
        {false, {u"x", u"y"}}, {true, {u"x", u"y"}}, {false, {}},          {true, {u"z"}},
    };
    for (const auto& r : runs) {
        state->argumentsByValue = r.byValue;
        control.elementTypes.clear();
        control.elementTexts.clear();
        ScriptArguments args = r.args;
        run(args);
        std::vector<std::wstring> texts;
        for (const Text& t : r.args) texts.emplace_back(t.begin(), t.end());
        EXPECT_EQ(control.elementTexts, texts);
        EXPECT_EQ(control.elementTypes,
                  std::vector<VARTYPE>(r.args.size(),
                                       r.byValue ? VARTYPE{VT_BSTR} : VARTYPE{VT_BYREF | VT_BSTR}));
    }
}

TEST_F(WinPlatformDispatch, TextsComeBackAlsoWhenTheRunFails) {
    control.runResult = DISP_E_EXCEPTION;
    control.description = L"boom";
    ScriptArguments args = {u"in"};
    EXPECT_THROW(run(args), Failure);
    EXPECT_EQ(args, ScriptArguments{u"back 0"});
}

struct FailureCase {
    const char* name;
    HRESULT result;
    SCODE scode;
    WORD wCode;
    const wchar_t* description;
    const wchar_t* source;
    std::int32_t errorNumber;  // left in the control's error object
    const wchar_t* errorDescription;
    const wchar_t* errorSource;
    std::int32_t number;  // of the Failure
    const char16_t* expectedDescription;
    const char16_t* expectedSource;
    int reports;
};

class WinPlatformDispatchFailure : public WinPlatformDispatch,
                                   public ::testing::WithParamInterface<FailureCase> {
  protected:
    // The control fails the run as the case says, and the reports are counted.
    void arrange(const FailureCase& c) {
        control.runResult = c.result;
        control.scode = c.scode;
        control.wCode = c.wCode;
        control.description = c.description;
        control.source = c.source;
        control.error.number = c.errorNumber;
        control.error.description = c.errorDescription;
        control.error.source = c.errorSource;
        countReports();
    }
};

TEST_P(WinPlatformDispatchFailure, CarriesTheDetailsAndReportsOnlyAScriptError) {
    const FailureCase& c = GetParam();
    arrange(c);
    Failure failure = runFailure();
    EXPECT_EQ(failure.number(), c.number);
    EXPECT_EQ(failure.description(), c.expectedDescription);
    EXPECT_EQ(failure.source(), c.expectedSource);
    EXPECT_EQ(reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinPlatformDispatchFailure,
    ::testing::Values(
        // The call's own error information wins.
        FailureCase{"ExcepInfoControlFacility", DISP_E_EXCEPTION, static_cast<SCODE>(0x800A0035), 0,
                    L"File not found", L"Microsoft VBScript runtime error", 53, L"other", L"other",
                    53, u"File not found", u"Microsoft VBScript runtime error", 1},
        FailureCase{"ExcepInfoCode", DISP_E_EXCEPTION, 0, 1234, L"raised", L"src", 0, L"", L"",
                    1234, u"raised", u"src", 0},
        // An empty EXCEPINFO: the control's error object has the details.
        FailureCase{"FromErrorObject", DISP_E_EXCEPTION, 0, 0, L"", L"",
                    static_cast<std::int32_t>(0x800A04D2), L"desc",
                    L"Microsoft VBScript compilation error", 1234, u"desc",
                    u"Microsoft VBScript compilation error", 1},
        FailureCase{"ErrorObjectHresult", DISP_E_EXCEPTION, 0, 0, L"", L"",
                    static_cast<std::int32_t>(DISP_E_DIVBYZERO), L"", L"", 11, u"Division by zero",
                    u"", 1},
        // Nothing anywhere: the call's result, a description of the program's own and no source,
        // no report.
        FailureCase{"NothingAnywhere", DISP_E_EXCEPTION, 0, 0, L"", L"", 0, L"", L"",
                    static_cast<std::int32_t>(DISP_E_EXCEPTION), u"Automation error 0x80020009",
                    u"", 0},
        FailureCase{"UnknownName", DISP_E_UNKNOWNNAME, 0, 0, L"", L"", 0, L"", L"", 438,
                    u"Object doesn't support this property or method", u"", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(WinPlatformDispatchFailure, TryRunReportsAsRunDoesAndOnlySaysItFailed) {
    const FailureCase& c = GetParam();
    arrange(c);
    ScriptArguments args = {u"in"};
    EXPECT_FALSE(tryRun(args));
    EXPECT_EQ(args, ScriptArguments{u"back 0"});
    EXPECT_EQ(reports, c.reports);
}

TEST_F(WinPlatformDispatch, TryRunOfAWorkingProcedureSaysSoAndTakesBackTheTexts) {
    ScriptArguments args = {u"first", u"second"};
    EXPECT_TRUE(tryRun(args));
    EXPECT_EQ(args, (ScriptArguments{u"back 0", u"back 1"}));
    EXPECT_EQ(control.errorFetches, 0);
}

struct UnknownNameCase {
    const char* name;
    HRESULT result;
    SCODE scode;
    const wchar_t* description;
    bool errorObjectRead;
};

class WinPlatformDispatchUnknownName : public WinPlatformDispatch,
                                       public ::testing::WithParamInterface<UnknownNameCase> {};

// Only a failure that says, and says nothing else, that the control found no such procedure
// goes without a look at the error object: nothing ran that could have put an error there.
TEST_P(WinPlatformDispatchUnknownName, ErrorObjectIsReadUnlessNothingRan) {
    const UnknownNameCase& c = GetParam();
    control.runResult = c.result;
    control.scode = c.scode;
    control.description = c.description;
    countReports();
    ScriptArguments none;
    EXPECT_FALSE(tryRun(none));
    EXPECT_EQ(control.errorFetches > 0, c.errorObjectRead);
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinPlatformDispatchUnknownName,
                         ::testing::Values(
                             // As the control under Wine answers for a procedure the module lacks.
                             UnknownNameCase{"WrappedInAnEmptyExcepInfo", DISP_E_EXCEPTION,
                                             DISP_E_UNKNOWNNAME, L"", false},
                             UnknownNameCase{"AsTheResult", DISP_E_UNKNOWNNAME, 0, L"", false},
                             UnknownNameCase{"WithADescription", DISP_E_EXCEPTION,
                                             DISP_E_UNKNOWNNAME, L"not found", true},
                             UnknownNameCase{"OtherCode", DISP_E_EXCEPTION, DISP_E_MEMBERNOTFOUND,
                                             L"", true},
                             UnknownNameCase{"Unspecified", DISP_E_EXCEPTION, E_FAIL, L"", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinPlatformDispatch, AnErrorLeftOverIsClearedBeforeATryRunAndNotReportedAgain) {
    connectErrorEvent(state, [this] { ++reports; });  // reports but does not clear
    control.runResult = DISP_E_EXCEPTION;
    control.error.number = 13;
    ScriptArguments none;
    EXPECT_FALSE(tryRun(none));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(control.error.number, 13);

    control.scode = DISP_E_UNKNOWNNAME;  // a missing procedure next
    EXPECT_FALSE(tryRun(none));
    EXPECT_EQ(control.error.number, 0);  // cleared before the call
    EXPECT_EQ(reports, 1);

    control.scode = 0;  // a new script error is reported again
    control.error.number = 11;
    EXPECT_FALSE(tryRun(none));
    EXPECT_EQ(reports, 2);
}

TEST_F(WinPlatformDispatch, ANestedRunOnTheSameEngineLeavesTheOuterRunsStringsAlone) {
    ScriptArguments inner = {u"i1", u"i2"};
    control.duringRun = [&] {
        EXPECT_TRUE(runScriptProcedure(state, &control, u"Inner", inner, nullptr));
    };
    ScriptArguments outer = {u"outer"};
    EXPECT_TRUE(tryRun(outer));
    EXPECT_EQ(control.procedures, (std::vector<std::wstring>{L"Proc", L"Inner"}));
    EXPECT_EQ(control.textsAfterNesting, (std::vector<std::wstring>{L"Proc", L"back 0"}));
    EXPECT_EQ(outer, ScriptArguments{u"back 0"});
    EXPECT_EQ(inner, (ScriptArguments{u"back 0", u"back 1"}));

    // Later runs with more and with fewer arguments than the strings kept.
    const std::vector<ScriptArguments> later = {{u"x", u"y", u"z"}, {u"q"}, {}, {u"q", u"r"}};
    for (const ScriptArguments& given : later) {
        control.elementTexts.clear();
        ScriptArguments args = given;
        EXPECT_TRUE(tryRun(args));
        EXPECT_EQ(control.elementTexts.size(), given.size());
        for (std::size_t i = 0; i < given.size(); ++i)
            EXPECT_EQ(control.elementTexts[i], std::wstring(given[i].begin(), given[i].end()));
    }
}

TEST_F(WinPlatformDispatch, ConnectedEventReportsOnceAndNoFallbackFollows) {
    control.events.refuses = false;
    countReports();
    ASSERT_NE(control.events.point.sink, nullptr);
    control.runResult = DISP_E_EXCEPTION;
    control.error.number = 13;
    control.error.description = L"Type mismatch";
    runFailure();
    EXPECT_EQ(reports, 1);

    // The handler cleared the error before the call returned; had it not, still one report.
    connectErrorEvent(state, [this] { ++reports; });
    EXPECT_EQ(control.events.point.unadvised, 1);  // the old subscription ended
    control.error.number = 13;
    runFailure();
    EXPECT_EQ(reports, 2);

    // Once the subscription ends, nothing but this test holds the sink any more.
    IDispatch* sink = control.events.point.sink.Get();
    sink->AddRef();
    disconnectErrorEvent(*state);
    EXPECT_EQ(control.events.point.unadvised, 2);
    EXPECT_EQ(control.events.point.sink, nullptr);
    EXPECT_EQ(sink->Release(), 0u);
    runFailure();
    EXPECT_EQ(reports, 2);
}

// A handler that clears the error before the failing call returns leaves the call nothing to
// read: what the event saw gives the failure its details when the call's own are empty.
TEST_F(WinPlatformDispatch, AFailureWithNoDetailsTakesThemFromWhatTheEventSaw) {
    control.events.refuses = false;
    connectErrorEvent(state, [this] {
        ++reports;
        control.error.number = 0;
        control.error.description.clear();
        control.error.source.clear();
    });
    control.runResult = DISP_E_EXCEPTION;
    control.error.number = static_cast<std::int32_t>(0x800A03EA);
    control.error.description = L"Syntax error";
    control.error.source = L"Microsoft VBScript compilation error";
    const Failure failure = runFailure();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(failure.number(), 1002);
    EXPECT_EQ(failure.description(), u"Syntax error");
    EXPECT_EQ(failure.source(), u"Microsoft VBScript compilation error");

    // The next failure starts afresh: what an earlier event saw is not its news.
    control.events.refuses = true;
    disconnectErrorEvent(*state);
    EXPECT_EQ(runFailure().source(), u"");
}

TEST_F(WinPlatformDispatch, AnErrorLeftUnclearedIsNotTakenForTheNextFailure) {
    connectErrorEvent(state, [this] { ++reports; });  // reports but does not clear
    control.runResult = DISP_E_EXCEPTION;
    control.error.number = 13;
    control.error.description = L"Type mismatch";
    EXPECT_EQ(runFailure().number(), 13);
    EXPECT_EQ(reports, 1);

    // The next call fails with nothing to say; the old error is neither its details nor
    // reported again.
    Failure next = runFailure();
    EXPECT_EQ(next.number(), static_cast<std::int32_t>(DISP_E_EXCEPTION));
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace tessarin::win
