// The Script Control layer under the real VBScript and JScript engines.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contract/engine_contract.h"
#include "win/support/note_texts.h"
#include "wincom/com_ids.h"
#include "winplatform/dispatch_source.h"
#include "winplatform/script_control.h"
#include "winplatform/system_services.h"

namespace tessarin::win {
namespace {

// Records what scripts hand its one method, "Note": one entry per call, the arguments as texts.
class Recorder final : public IDispatch {
  public:
    std::vector<std::vector<Text>> calls;
    bool answersMessenger = false;
    // Starts at one for the fixture that holds the object. Release only counts down and never
    // deletes, so even unbalanced calls cannot free stack or member storage.
    ULONG refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch ||
            (answersMessenger && iid == ids::kMessengerInterface)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Each id starts as unknown, so a failed lookup hands back no stale value, and names after
        // the first, which would be argument names, stay unknown even when the method itself is
        // found.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        // Compared without regard to case, so "note" and "NOTE" get the same id as "Note".
        if (count >= 1 && _wcsicmp(names[0], L"Note") == 0) {
            ids[0] = 1;
            return S_OK;
        }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // One is the id GetIDsOfNames gives out. Any other id is refused, including the default
        // member's id 0, so a script cannot read the object as a plain value.
        if (id != 1) return DISP_E_MEMBERNOTFOUND;
        std::vector<Text> args;
        // Arguments that cannot be turned into texts make the call fail before anything is stored,
        // so the size of calls counts only the calls that succeeded.
        if (const HRESULT hr = noteTexts(*params, args); FAILED(hr)) return hr;
        calls.push_back(std::move(args));
        // A caller that wants no return value passes null here; otherwise it gets an empty VARIANT
        // it can clear without harm.
        if (result) VariantInit(result);
        return S_OK;
    }
};

// The recorder as a ScriptObject the engine layer can hand on.
class RecorderObject final : public ScriptObject, public DispatchSource {
  public:
    // Keeps a plain reference, so the recorder must outlive every engine this object is added to.
    explicit RecorderObject(Recorder& r) : recorder_(r) {}
    // Hands out the pointer without an AddRef; whoever keeps it past the call must take a
    // reference of its own.
    IDispatch* dispatch() override { return &recorder_; }

  private:
    Recorder& recorder_;
};

// Gives each test a COM apartment on its own thread, a recorder and a report counter. The engine
// stays null until prepare() or the test itself creates one, and TearDown releases it.
class WinPlatformEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        // SUCCEEDED also accepts S_FALSE, the answer when the thread is already initialized in
        // this mode; that case needs its matching CoUninitialize just as S_OK does.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        // The engine has to go before CoUninitialize, because its COM objects need a live
        // apartment to be released in. It also has to go before the members are destroyed: they go
        // in reverse order of declaration, so the recorder would otherwise die while an engine
        // could still hold its pointer.
        engine.reset();
        CoUninitialize();
    }

    // An engine prepared as the plug-in prepares one, with the recorder as "Rec".
    void prepare(const char* language) {
        // A second call in the same test replaces the engine but keeps the recorder and the report
        // count, so tests that loop over languages clear those themselves.
        engine = factory.create();
        engine->setLanguage(asciiText(language));
        // Reset comes before addObject because resetting the Script Control drops the objects it
        // was given; in the other order scripts would not find "Rec".
        engine->reset();
        engine->setAllowUI(true);
        // The false keeps the object's members out of the global names, so scripts have to write
        // Rec.Note and not a bare Note.
        engine->addObject(u"Rec", std::make_shared<RecorderObject>(recorder), false);
    }
    void countReports() {
        // The number is copied before clear(), which sets it to 0. Tests can thus check
        // reportedNumber for what the handler saw and the error object for the cleared state.
        engine->connectErrorEvent([this] {
            ++reports;
            reportedNumber = engine->error()->number();
            engine->error()->clear();
        });
    }

    ControlEngineFactory factory;
    ScriptEnginePtr engine;
    Recorder recorder;
    int reports = 0;
    std::int32_t reportedNumber = 0;
};

// The code has to define procedures P0 to P3, each taking as many arguments as its digit says,
// since the test calls them by those names.
struct LanguageCase {
    const char* language;
    const char* code;
};

class WinPlatformEngineRun : public WinPlatformEngine,
                             public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(WinPlatformEngineRun, ProceduresReceiveTheirStringArguments) {
    prepare(GetParam().language);
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(asciiText(GetParam().code));

    const Text accented = u"caf\u00E9 \u4E2D";
    // Entry i holds i arguments and goes to procedure Pi. Between them they cover no arguments,
    // text outside ASCII, an empty string in the middle and a text with a space in it.
    std::vector<ScriptArguments> runs = {{}, {u"one"}, {u"a", accented}, {u"x", u"", u"z z"}};
    const char16_t* names[] = {u"P0", u"P1", u"P2", u"P3"};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // The run gets a copy, so the comparison after it shows whether the call changed the
        // arguments it was handed.
        ScriptArguments args = runs[i];
        module->run(names[i], args);
        EXPECT_EQ(args, runs[i]) << "run " << i;
    }
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0], std::vector<Text>{u"zero"});
    // Starts at 1 because P0 has no arguments to pass on and notes the literal "zero" instead,
    // which is checked separately above.
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(recorder.calls[i], runs[i]) << i;
}

// Both scripts join each argument to an empty string, so Note receives a freshly built string and
// not the parameter itself. The last lambda names each case after its language, which works
// because both names are purely alphanumeric, as the test framework requires.
INSTANTIATE_TEST_SUITE_P(
    Languages, WinPlatformEngineRun,
    ::testing::Values(
        LanguageCase{"VBScript",
                     "Sub P0()\r\n Rec.Note \"zero\"\r\nEnd Sub\r\n"
                     "Sub P1(a)\r\n Rec.Note a & \"\"\r\nEnd Sub\r\n"
                     "Sub P2(a, b)\r\n Rec.Note a & \"\", b & \"\"\r\nEnd Sub\r\n"
                     "Sub P3(a, b, c)\r\n Rec.Note a & \"\", b & \"\", c & \"\"\r\nEnd Sub\r\n"},
        LanguageCase{"JScript",
                     "function P0() { Rec.Note('zero'); }\r\n"
                     "function P1(a) { Rec.Note('' + a); }\r\n"
                     "function P2(a, b) { Rec.Note('' + a, '' + b); }\r\n"
                     "function P3(a, b, c) { Rec.Note('' + a, '' + b, '' + c); }\r\n"}),
    [](const auto& info) { return std::string(info.param.language); });

using contract::failureOf;

TEST_F(WinPlatformEngine, ProceduresOfTheGlobalModuleRunThroughTheEngine) {
    prepare("VBScript");
    // G passes its parameters straight on and in swapped order: "1", "2" must arrive as "2", "1",
    // so a call that reversed or dropped arguments on the way would show.
    engine->addCode(u"Sub G(a, b)\r\n Rec.Note b, a\r\nEnd Sub\r\n");
    ScriptArguments args = {u"1", u"2"};
    engine->run(u"G", args);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (std::vector<Text>{u"2", u"1"}));
}

TEST_F(WinPlatformEngine, ObjectMembersCanBeAddedAsGlobalNames) {
    engine = factory.create();
    engine->setLanguage(u"VBScript");
    // With true the object's members become global names. The engine is set up by hand here
    // because prepare() adds "Rec" with false.
    engine->addObject(u"Rec", std::make_shared<RecorderObject>(recorder), true);
    engine->addCode(u"Sub G()\r\n Note \"bare\"\r\nEnd Sub\r\n");
    ScriptArguments none;
    engine->run(u"G", none);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], std::vector<Text>{u"bare"});
}

TEST_F(WinPlatformEngine, ModulesArePositionedAndEnumeratedAfterTheGlobalOne) {
    prepare("JScript");
    ModuleCollectionPtr modules = engine->modules();
    EXPECT_EQ(modules->add(u"Module: first: 1")->name(), u"Module: first: 1");
    modules->add(u"Module: second: 2");
    // Three is the built-in Global module plus the two added. Positions count from 1, with Global
    // first and the others in the order they were added.
    EXPECT_EQ(modules->count(), 3);
    EXPECT_EQ(modules->item(1)->name(), u"Global");
    EXPECT_EQ(modules->item(3)->name(), u"Module: second: 2");

    std::vector<Text> names;
    for (const ScriptModulePtr& module : engine->modules()->enumerate())
        names.push_back(module->name());
    EXPECT_EQ(names, (std::vector<Text>{u"Global", u"Module: first: 1", u"Module: second: 2"}));

    // Code given to a module found by position lands in that module.
    modules->item(3)->addCode(u"function Where() { Rec.Note('second'); }");
    ScriptArguments none;
    modules->item(3)->run(u"Where", none);
    EXPECT_EQ(recorder.calls.size(), 1u);
    // Module 2 exists but has no Where, so this failure shows that the code went to module 3
    // alone. Position 9 lies beyond the count of 3 and fails at the lookup itself.
    EXPECT_THROW(modules->item(2)->run(u"Where", none), Failure);
    EXPECT_THROW(modules->item(9), Failure);
}

// The phrase is searched for in the failure's source, not its description, and without regard to
// case.
struct CompileCase {
    const char* language;
    const char* code;
    const char* phrase;
};

class WinPlatformEngineCompile : public WinPlatformEngine,
                                 public ::testing::WithParamInterface<CompileCase> {};

TEST_P(WinPlatformEngineCompile, SyntaxErrorCarriesTheCompilationPhraseAndIsReportedOnce) {
    prepare(GetParam().language);
    countReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    Failure failure = failureOf([&] { module->addCode(asciiText(GetParam().code)); });
    EXPECT_TRUE(containsIgnoringCase(failure.source(), asciiText(GetParam().phrase)))
        << asciiOnly(failure.source());
    // The thrown Failure carries its own copy of the error: it still has a number here although
    // the handler has already cleared the error object, whose number is 0 below.
    EXPECT_NE(failure.number(), 0);
    EXPECT_FALSE(failure.description().empty());
    EXPECT_EQ(reports, 1);
    EXPECT_NE(reportedNumber, 0);
    EXPECT_EQ(engine->error()->number(), 0);  // the handler cleared it
}

// The VBScript text breaks off inside its parameter list, and the JScript one has a brace where
// the list should close, so both fail while the code is being added and nothing needs to run.
INSTANTIATE_TEST_SUITE_P(Languages, WinPlatformEngineCompile,
                         ::testing::Values(CompileCase{"VBScript", "Sub Broken(\r\n",
                                                       "Microsoft VBScript compilation error"},
                                           CompileCase{"JScript", "function broken( {",
                                                       "Microsoft JScript compilation error"}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(WinPlatformEngine, RunTimeErrorIsReportedExactlyOnceWithTheEngineError) {
    prepare("VBScript");
    countReports();
    engine->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\n");
    ScriptArguments none;
    Failure failure = failureOf([&] { engine->run(u"Boom", none); });
    // The same error shows two numbers: the Failure has the script's own number, 11 for division
    // by zero, while the error object read by the handler gives the HRESULT.
    EXPECT_EQ(failure.number(), 11);
    EXPECT_FALSE(failure.description().empty());
    EXPECT_EQ(reports, 1);
    // The error object's number as this control gives it: the HRESULT of the division.
    EXPECT_EQ(reportedNumber, static_cast<std::int32_t>(DISP_E_DIVBYZERO));
    EXPECT_EQ(engine->error()->number(), 0);
}

TEST_F(WinPlatformEngine, RaisedErrorKeepsItsNumberDescriptionAndSource) {
    prepare("VBScript");
    countReports();
    ScriptModulePtr module = engine->modules()->add(u"M");
    module->addCode(
        u"Sub Raise(n)\r\n Err.Raise CLng(n), \"my source\", \"my text\"\r\nEnd Sub\r\n");
    // Script arguments are texts, so the procedure uses CLng to turn "1234" into the number that
    // Err.Raise takes.
    ScriptArguments args = {u"1234"};
    Failure failure = failureOf([&] { module->run(u"Raise", args); });
    EXPECT_EQ(failure.number(), 1234);
    EXPECT_EQ(failure.description(), u"my text");
    EXPECT_EQ(failure.source(), u"my source");
    EXPECT_EQ(reports, 1);
}

TEST_F(WinPlatformEngine, ErrorObjectShowsTheLastErrorUntilCleared) {
    prepare("VBScript");
    engine->addCode(u"Sub Raise()\r\n Err.Raise 77, \"src\", \"desc\"\r\nEnd Sub\r\n");
    ScriptArguments none;
    // No error handler is connected, so nothing clears the error object and it can be read after
    // the failure.
    EXPECT_THROW(engine->run(u"Raise", none), Failure);
    ScriptErrorObjectPtr error = engine->error();
    // 77 is 0x4D, and the HRESULT form adds it to 0x800A0000, which gives 0x800A004D.
    EXPECT_EQ(error->number(), static_cast<std::int32_t>(0x800A004D));  // 77, as an HRESULT
    EXPECT_EQ(error->description(), u"desc");
    EXPECT_EQ(error->source(), u"src");
    EXPECT_EQ(error->line(), 2);
    EXPECT_GE(error->column(), 0);
    EXPECT_NO_THROW(error->text());
    error->clear();
    EXPECT_EQ(error->number(), 0);
    EXPECT_EQ(error->description(), u"");
}

TEST_F(WinPlatformEngine, MissingProcedureFailsWithoutAReport) {
    prepare("JScript");
    countReports();
    engine->addCode(u"function Here() {}");
    ScriptArguments args = {u"a"};
    EXPECT_THROW(engine->run(u"NotHere", args), Failure);
    // Here exists in the global module only. Running it through a new module fails, so a module's
    // run does not fall back to global procedures.
    EXPECT_THROW(engine->modules()->add(u"M")->run(u"Here", args), Failure);
    EXPECT_EQ(reports, 0);
}

// What the engine layer relies on to drop a missing procedure without reading the error object:
// the control answers with an exception whose only content is DISP_E_UNKNOWNNAME, and its error
// object stays empty.
TEST(WinPlatformControl, AMissingProcedureIsAnUnknownNameAndLeavesTheErrorObjectEmpty) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    for (const char* language : {"VBScript", "JScript"}) {
        for (bool inModule : {false, true}) {
            SCOPED_TRACE(std::string(language) + (inModule ? " module" : " global"));
            ComPtr<IDispatch> control;
            ASSERT_TRUE(SUCCEEDED(CoCreateInstance(kScriptControl, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_PPV_ARGS(&control))));
            Bstr name(asciiText(language));
            VARIANT arg;
            V_VT(&arg) = VT_BSTR;
            V_BSTR(&arg) = name.get();
            EXCEPINFO info{};
            ASSERT_EQ(invokeMember(control.Get(), member::kLanguage, DISPATCH_PROPERTYPUT, &arg, 1,
                                   nullptr, &info),
                      S_OK);
            ComPtr<IDispatch> target = control;
            if (inModule) {
                Variant modules, added;
                invokeMember(control.Get(), member::kModules, DISPATCH_PROPERTYGET, nullptr, 0,
                             modules.put(), &info);
                Bstr moduleName(u"M");
                VARIANT args[2];
                V_VT(&args[0]) = VT_BSTR;
                V_BSTR(&args[0]) = moduleName.get();
                V_VT(&args[1]) = VT_DISPATCH;
                V_DISPATCH(&args[1]) = nullptr;
                ASSERT_EQ(invokeMember(dispatchFrom(modules.ref()).Get(), member::kAdd,
                                       DISPATCH_METHOD, args, 2, added.put(), &info),
                          S_OK);
                target = dispatchFrom(added.ref());
            }
            SAFEARRAYBOUND bound{0, 0};
            SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
            Bstr procedure(u"NotHere");
            VARIANT args[2];
            V_VT(&args[0]) = VT_BSTR;
            V_BSTR(&args[0]) = procedure.get();
            V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
            V_ARRAYREF(&args[1]) = &array;
            Variant result;
            const HRESULT hr = invokeMember(target.Get(), member::kRun, DISPATCH_METHOD, args, 2,
                                            result.put(), &info);
            SafeArrayDestroy(array);
            if (hr == DISP_E_EXCEPTION) {
                EXPECT_EQ(info.scode, DISP_E_UNKNOWNNAME);
                EXPECT_EQ(info.bstrDescription, nullptr);
                EXPECT_EQ(info.bstrSource, nullptr);
            } else {
                EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
            }
            clearExcepInfo(info);
            Variant number;
            callPlain(errorObjectOf(control.Get()).Get(), member::kNumber, DISPATCH_PROPERTYGET,
                      nullptr, 0, number.put());
            EXPECT_EQ(int32Of(number.ref()), 0);
        }
    }
    CoUninitialize();
}

TEST_F(WinPlatformEngine, TryRunSaysWhetherTheRunWorkedAndReportsEachScriptErrorOnce) {
    for (const char* language : {"VBScript", "JScript"}) {
        SCOPED_TRACE(language);
        const bool vbs = language[0] == 'V';
        prepare(language);
        // The fixture outlives each pass of the loop, so the count starts over here and the
        // recorder's calls are cleared at the end of the pass.
        reports = 0;
        countReports();
        ScriptModulePtr module = engine->modules()->add(u"M");
        module->addCode(vbs ? u"Sub Fine(a)\r\n Rec.Note a & \"\"\r\nEnd Sub\r\n"
                              u"Sub Boom()\r\n Err.Raise 5\r\nEnd Sub\r\n"
                            : u"function Fine(a) { Rec.Note('' + a); }\r\n"
                              u"function Boom() { throw new Error(5, 'boom'); }\r\n");
        ScriptArguments args = {u"hi"};
        EXPECT_TRUE(module->tryRun(u"Fine", args));
        EXPECT_EQ(args, ScriptArguments{u"hi"});
        // Neither a name unknown everywhere nor one that lives in another module counts as a
        // script error: tryRun returns false and the handler is not called.
        EXPECT_FALSE(module->tryRun(u"Missing", args));
        EXPECT_FALSE(engine->tryRun(u"Fine", args));  // not in the global module
        EXPECT_EQ(reports, 0);
        ScriptArguments none;
        EXPECT_FALSE(module->tryRun(u"Boom", none));
        EXPECT_EQ(reports, 1);
        EXPECT_NE(reportedNumber, 0);
        // A repeat of the same error is a new one and is reported again, taking the count from 1
        // to 2.
        EXPECT_FALSE(module->tryRun(u"Boom", none));
        EXPECT_EQ(reports, 2);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0], std::vector<Text>{u"hi"});
        recorder.calls.clear();
    }
}

TEST_F(WinPlatformEngine, ModulesStayCurrentAcrossFetchesAndAReset) {
    prepare("VBScript");
    ModuleCollectionPtr early = engine->modules();
    // This vector is a copy of the list at this moment and keeps its one entry, while the
    // collection object it came from shows the module added next.
    const std::vector<ScriptModulePtr> before = early->enumerate();
    engine->modules()->add(u"Later")->addCode(u"Sub Here()\r\n Rec.Note \"later\"\r\nEnd Sub");
    std::vector<Text> names;
    std::vector<ScriptModulePtr> after = early->enumerate();
    for (const ScriptModulePtr& module : after) names.push_back(module->name());
    EXPECT_EQ(names, (std::vector<Text>{u"Global", u"Later"}));
    ASSERT_EQ(before.size(), 1u);
    ScriptArguments none;
    EXPECT_TRUE(after.back()->tryRun(u"Here", none));
    EXPECT_EQ(recorder.calls.size(), 1u);

    // After a reset the engine's collection is fetched afresh and still works.
    engine->reset();
    ModuleCollectionPtr fresh = engine->modules();
    // The count after a reset is measured, not assumed. Add appends, so the new module must sit at
    // count + 1.
    const std::int32_t count = fresh->count();
    fresh->add(u"Again");
    EXPECT_EQ(fresh->count(), count + 1);
    EXPECT_EQ(fresh->item(count + 1)->name(), u"Again");
}

// The module list a pass holds is kept until the plug-in changes the collection: an Add, a
// Reset or a Language set, through any collection object of the engine, gives a fresh one that
// the control's own enumeration agrees with.
TEST_F(WinPlatformEngine, ModuleListIsKeptUntilAnAddAResetOrALanguage) {
    prepare("VBScript");
    ModuleCollectionPtr early = engine->modules();
    const ModuleListPtr first = early->snapshot();
    ASSERT_EQ(first->size(), 1u);
    // Compares the list pointers, not their contents: equal pointers mean the very same list was
    // handed out again.
    EXPECT_EQ(early->snapshot(), first);  // nothing changed: the same list, no enumeration
    EXPECT_EQ(engine->modules()->snapshot(), first);

    engine->modules()->add(u"One")->addCode(u"Sub Here()\r\n Rec.Note \"one\"\r\nEnd Sub");
    const ModuleListPtr added = early->snapshot();
    // Because first still holds the old list, a new one cannot reuse its address, so different
    // pointers do prove a new list.
    ASSERT_NE(added, first);
    ASSERT_EQ(added->size(), 2u);
    EXPECT_EQ((*added)[0], (*first)[0]);  // the wrapper of an unchanged module is kept
    EXPECT_EQ((*added)[1]->name(), u"One");
    EXPECT_EQ(early->snapshot(), added);
    // The elements are compared as pointers, so enumerate() has to return the same module wrappers
    // as the kept list, not just modules with equal names.
    EXPECT_EQ(early->enumerate(), *added);
    ScriptArguments none;
    EXPECT_TRUE((*added)[1]->tryRun(u"Here", none));

    // Reset drops the added module; a collection object from before it sees that too.
    engine->reset();
    const ModuleListPtr afterReset = early->snapshot();
    // The kept list is measured against a new enumeration and not against a fixed number, so the
    // test holds whatever modules the control keeps after a reset.
    EXPECT_EQ(afterReset->size(), engine->modules()->enumerate().size());
    EXPECT_EQ(engine->modules()->snapshot()->size(), afterReset->size());
    engine->modules()->add(u"Two");
    EXPECT_EQ(engine->modules()->snapshot()->size(), afterReset->size() + 1);

    engine->setLanguage(u"JScript");
    const ModuleListPtr afterLanguage = engine->modules()->snapshot();
    EXPECT_EQ(afterLanguage->size(), engine->modules()->enumerate().size());
    std::vector<Text> names;
    for (const ScriptModulePtr& module : *afterLanguage) names.push_back(module->name());
    EXPECT_EQ(names.front(), u"Global");
}

TEST_F(WinPlatformEngine, ErrorLeftUnclearedIsNotReportedAgainByALaterFailure) {
    prepare("VBScript");
    engine->connectErrorEvent([this] { ++reports; });  // a handler that does not clear
    engine->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\nSub Fine()\r\nEnd Sub\r\n");
    ScriptArguments none;
    EXPECT_THROW(engine->run(u"Boom", none), Failure);
    EXPECT_EQ(engine->error()->number(),
              static_cast<std::int32_t>(DISP_E_DIVBYZERO));  // still there
    EXPECT_EQ(reports, 1);
    // The error object still holds the division error when this call fails. The report count must
    // stay at 1, so the old error may not be taken for one caused by the missing procedure, which
    // comes back as number 438.
    Failure missing = failureOf([&] { engine->run(u"Missing", none); });
    EXPECT_EQ(missing.number(), 438);
    EXPECT_EQ(reports, 1);
    EXPECT_THROW(engine->run(u"Boom", none), Failure);  // a new error is reported again
    EXPECT_EQ(reports, 2);
}

TEST_F(WinPlatformEngine, DisconnectedHandlerIsNotCalled) {
    prepare("VBScript");
    countReports();
    // Disconnecting stops only the report; the script error still reaches the caller as a Failure.
    engine->disconnectErrorEvent();
    engine->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\n");
    ScriptArguments none;
    EXPECT_THROW(engine->run(u"Boom", none), Failure);
    EXPECT_EQ(reports, 0);
}

TEST_F(WinPlatformEngine, HandlerMayReleaseTheEngineWhileACallIsInFlight) {
    for (bool throughModule : {false, true}) {
        prepare("VBScript");
        ScriptModulePtr module = engine->modules()->add(u"M");
        module->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\n");
        // The global module gets a Boom as well, so both ways of calling reach the same division
        // error.
        engine->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\n");
        reports = 0;
        // The handler drops the test's last pointers to the engine and the module while their own
        // run is still on the stack, so the run must keep alive what it uses afterwards. The
        // closure too has to survive engine.reset(), since it reads its captured module reference
        // on the next line.
        engine->connectErrorEvent([this, &module] {
            ++reports;
            engine->error()->clear();
            // As a host re-entering through the box's message loop might.
            engine.reset();
            module.reset();
        });
        ScriptArguments none;
        // Taken before the run because the handler empties module during the call.
        ScriptModule* target = module.get();
        Failure failure = failureOf([&] {
            if (throughModule)
                target->run(u"Boom", none);
            else
                engine->run(u"Boom", none);
        });
        EXPECT_EQ(failure.number(), 11);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(engine, nullptr);
    }
}

TEST_F(WinPlatformEngine, FailingHandlerLeavesTheScriptFailureToTheCaller) {
    prepare("VBScript");
    engine->connectErrorEvent([this] {
        ++reports;
        // The handler's number 5 must not replace the script's 11: the caller gets the script
        // error, and the exception from the handler goes no further.
        throw Failure(5, u"handler failed");
    });
    engine->addCode(u"Sub Boom()\r\n x = 1 / 0\r\nEnd Sub\r\n");
    ScriptArguments none;
    EXPECT_EQ(failureOf([&] { engine->run(u"Boom", none); }).number(), 11);
    EXPECT_EQ(reports, 1);
}

TEST_F(WinPlatformEngine, BadLanguageAndNullObjectFail) {
    engine = factory.create();
    EXPECT_THROW(engine->setLanguage(u"NoSuchScript"), Failure);
    // Works on the same engine that has just refused a language, so a failed setLanguage must
    // leave it able to take a valid one.
    engine->setLanguage(u"VBScript");
    EXPECT_THROW(engine->addObject(u"Nothing", nullptr, true), Failure);
    // An object that is a ScriptObject but not a DispatchSource has no IDispatch to offer the
    // control, and fails as the null object does.
    EXPECT_THROW(engine->addObject(u"Plain", std::make_shared<ScriptObject>(), true), Failure);
}

// A language alias registered for the user: its ProgID resolves to the JScript engine.
class WinPlatformEngineAlias : public WinPlatformEngine {
  protected:
    static constexpr const char* kKey = "TessarinTestJs";
    void SetUp() override {
        WinPlatformEngine::SetUp();
        const char clsid[] = "{f414c260-6ac0-11cf-b6d1-00aa00bbbb58}";
        // Creates the alias key with its CLSID subkey and sets the subkey's default value, which
        // is what the null value name means. The size includes the terminating null, as REG_SZ
        // data requires.
        ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, (std::string(kKey) + "\\CLSID").c_str(),
                                  nullptr, REG_SZ, clsid, sizeof clsid),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // Runs even when SetUp failed halfway, so the result is not checked: the key may not be
        // there.
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kKey);
        WinPlatformEngine::TearDown();
    }
};

TEST_F(WinPlatformEngineAlias, AliasOfJScriptGetsItsArgumentsByValue) {
    prepare("TessarinTestJs");
    // typeof tells whether the engine sees a primitive string, and a + b whether both values
    // arrive whole and in order: "x" and "y" must give "xy".
    engine->addCode(u"function Both(a, b) { Rec.Note(typeof a, a + b); }");
    ScriptArguments args = {u"x", u"y"};
    engine->run(u"Both", args);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (std::vector<Text>{u"string", u"xy"}));
    EXPECT_EQ(args, (ScriptArguments{u"x", u"y"}));
}

}  // namespace
}  // namespace tessarin::win
