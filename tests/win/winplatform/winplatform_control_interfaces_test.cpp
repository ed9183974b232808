// The Script Control's own interfaces against its late-bound members, under the real VBScript
// and JScript engines: the control answers for each identity, and every run the plug-in makes
// (working, failing in the script, failing for a missing procedure or a wrong argument count)
// gives through the vtable, put into dispatch form, exactly what the late-bound call gives:
// the result, the failure's code and texts, the texts left in by-reference arguments, the
// error object's contents, and no error information left on the thread.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wincom/dispatch_exception.h"
#include "winplatform/script_control.h"

namespace tessarin::win {
namespace {

// Gives null when the object does not answer for the interface, so the tests also use it as a
// plain check of identity. The reference QueryInterface returned passes to the ComPtr without
// another AddRef.
template <class Interface>
ComPtr<Interface> own(IUnknown* object, const IID& iid) {
    Interface* out = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return nullptr;
    return com::adopt(out);
}

// What one run gave, in a form two runs can be compared by.
struct Outcome {
    HRESULT hr = S_OK;
    SCODE scode = 0;
    WORD wCode = 0;
    std::wstring description, source, result;
    std::vector<std::wstring> argumentsAfter;
    long errorNumber = 0, errorLine = 0;
    std::wstring errorDescription;
    bool threadErrorLeft = false;
};

// An empty variant converts to an empty string, while a Null one cannot be converted and gives the
// marker, so the two stay different in a comparison.
std::wstring textOfVariant(const VARIANT& value) {
    Variant copy;
    if (FAILED(VariantChangeType(copy.put(), const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        return L"(no text)";
    BSTR s = V_BSTR(copy.addressof());
    return std::wstring(s, SysStringLen(s));
}

// COM treats a null BSTR as an empty string, but here they are kept apart: a run that gives no
// description must not equal one that gives an empty description.
std::wstring stringOf(BSTR s) {
    return s ? std::wstring(s, SysStringLen(s)) : L"(null)";
}

// The members are public because compareEveryWay, a free function, reads module and calls run.
class ControlInterfaces : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override { CoUninitialize(); }

    // Sets up a control with the code in it, and a module "m" with the same code. A failed ASSERT
    // leaves only this function, not the test, so callers have to check for themselves whether it
    // got through.
    void make(const wchar_t* language, const wchar_t* code) {
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(kScriptControl, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_PPV_ARGS(&control))));
        direct = own<control::IScriptControl>(control.Get(), control::kIScriptControl);
        ASSERT_TRUE(direct) << "the control answers for its own interface";
        Bstr name{std::wstring_view(language)}, text{std::wstring_view(code)};
        // The language comes first: the control needs an engine before it can take code.
        ASSERT_EQ(direct->put_Language(name.get()), S_OK);
        ASSERT_EQ(direct->AddCode(text.get()), S_OK);
        control::IScriptModuleCollection* modules = nullptr;
        ASSERT_EQ(direct->get_Modules(&modules), S_OK);
        collection = com::adopt(modules);
        control::IScriptModule* added = nullptr;
        // A null object in dispatch form: the module is added without an object of its own.
        VARIANT none;
        V_VT(&none) = VT_DISPATCH;
        V_DISPATCH(&none) = nullptr;
        Bstr moduleName{std::wstring_view(L"m")};
        ASSERT_EQ(collection->Add(moduleName.get(), &none, &added), S_OK);
        module = com::adopt(added);
        // The module gets the same code as the control, so each case can run in either place.
        ASSERT_EQ(module->AddCode(text.get()), S_OK);
        ASSERT_TRUE(own<control::IScriptModule>(module.Get(), control::kIScriptModule));
        ASSERT_TRUE(own<control::IScriptModuleCollection>(collection.Get(),
                                                          control::kIScriptModuleCollection));
    }

    // One run, late-bound (Invoke by member id) or through the vtable, in the control or in
    // its module; then what the error object holds, and the error object cleared.
    Outcome run(bool vtable, bool inModule, const wchar_t* procedure,
                const std::vector<std::wstring>& arguments, bool byValue) {
        Outcome out;
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, arguments.size());
        std::vector<BSTR> strings;
        // All strings are in place before an element below takes the address of one; a push_back
        // after that could move them and leave the elements pointing at freed memory.
        for (const auto& a : arguments) strings.push_back(SysAllocString(a.c_str()));
        VARIANT* elements = static_cast<VARIANT*>(array->pvData);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (byValue) {
                V_VT(&elements[i]) = VT_BSTR;
                // The array gets a copy of its own, which SafeArrayDestroy frees, while the
                // original stays with strings. By reference there is no copy: the element points
                // into strings, and destroying the array does not free the text.
                V_BSTR(&elements[i]) = SysAllocString(strings[i]);
            } else {
                V_VT(&elements[i]) = VT_BYREF | VT_BSTR;
                V_BSTRREF(&elements[i]) = &strings[i];
            }
        }
        Bstr name{std::wstring_view(procedure)};
        // Zeroed, so a run that succeeds and writes nothing here gives code 0 and null texts
        // either way.
        EXCEPINFO info{};
        Variant result;
        if (vtable) {
            const HRESULT hr = inModule ? module->Run(name.get(), &array, result.put())
                                        : direct->Run(name.get(), &array, result.put());
            // Turns the plain failure code into what Invoke would have given, and takes the
            // thread's error information with it. It follows the call directly, before another COM
            // call could change that information.
            out.hr = com::asDispatchException(hr, &info);
        } else {
            // These variants only borrow: the name belongs to the Bstr and the array is destroyed
            // below, so neither is cleared.
            VARIANT args[2];
            V_VT(&args[0]) = VT_BSTR;
            V_BSTR(&args[0]) = name.get();
            V_VT(&args[1]) = VT_BYREF | VT_ARRAY | VT_VARIANT;
            V_ARRAYREF(&args[1]) = &array;
            IDispatch* target = inModule ? static_cast<IDispatch*>(module.Get()) : control.Get();
            out.hr =
                invokeMember(target, member::kRun, DISPATCH_METHOD, args, 2, result.put(), &info);
        }
        // GetErrorInfo takes the object off the thread, so this both records whether one was left
        // and gives the next run a clean start. It has to come before the calls on the error
        // object, which could set information of their own.
        IErrorInfo* left = nullptr;
        out.threadErrorLeft = GetErrorInfo(0, &left) == S_OK;
        if (left) left->Release();
        out.scode = info.scode;
        out.wCode = info.wCode;
        out.description = stringOf(info.bstrDescription);
        out.source = stringOf(info.bstrSource);
        clearExcepInfo(info);
        out.result = textOfVariant(result.ref());
        // An engine that assigns to a by-reference argument puts a new BSTR in the same slot, so
        // this reads the current text, and the loop below frees that one.
        for (BSTR s : strings) out.argumentsAfter.push_back(stringOf(s));
        SafeArrayDestroy(array);
        for (BSTR s : strings) SysFreeString(s);

        // The error object is read through the vtable after both kinds of run, so the way Run was
        // called is the only difference between two outcomes.
        control::IScriptError* error = nullptr;
        EXPECT_EQ(direct->get_Error(&error), S_OK);
        ComPtr<control::IScriptError> owned = com::adopt(error);
        BSTR description = nullptr;
        owned->get_Number(&out.errorNumber);
        owned->get_Line(&out.errorLine);
        owned->get_Description(&description);
        out.errorDescription = stringOf(description);
        SysFreeString(description);
        // Without this, the error of one run would still be there for the next, and a run that
        // sets none would seem to have failed.
        owned->Clear();
        return out;
    }

    ComPtr<IDispatch> control;
    ComPtr<control::IScriptControl> direct;
    ComPtr<control::IScriptModuleCollection> collection;
    ComPtr<control::IScriptModule> module;
};

struct RunCase {
    const wchar_t* procedure;
    std::vector<std::wstring> arguments;
};

void compareEveryWay(ControlInterfaces& t, const std::vector<RunCase>& cases, bool byValue) {
    // make sets module near its end, so a null one means that it stopped early and run would call
    // through null pointers.
    ASSERT_TRUE(t.module) << "the scripts were not added";
    // Every case runs in the control and in the module, late-bound and through the vtable each
    // time: six cases make 24 runs.
    for (bool inModule : {false, true}) {
        for (const RunCase& c : cases) {
            // Copies the name character by character, which is enough for the ASCII procedure
            // names used here.
            SCOPED_TRACE(std::string(inModule ? "module " : "global ") +
                         std::string(c.procedure, c.procedure + wcslen(c.procedure)));
            // The late-bound outcome is the expected one. It runs first, and run clears the error
            // object before the vtable call follows.
            const Outcome lateBound = t.run(false, inModule, c.procedure, c.arguments, byValue);
            const Outcome vtable = t.run(true, inModule, c.procedure, c.arguments, byValue);
            EXPECT_EQ(vtable.hr, lateBound.hr);
            EXPECT_EQ(vtable.scode, lateBound.scode);
            EXPECT_EQ(vtable.wCode, lateBound.wCode);
            EXPECT_EQ(vtable.description, lateBound.description);
            EXPECT_EQ(vtable.source, lateBound.source);
            EXPECT_EQ(vtable.result, lateBound.result);
            EXPECT_EQ(vtable.argumentsAfter, lateBound.argumentsAfter);
            EXPECT_EQ(vtable.errorNumber, lateBound.errorNumber);
            EXPECT_EQ(vtable.errorLine, lateBound.errorLine);
            EXPECT_EQ(vtable.errorDescription, lateBound.errorDescription);
            EXPECT_EQ(vtable.threadErrorLeft, lateBound.threadErrorLeft);
        }
    }
}

// Echo builds its result before it changes a, so the first case gives "one|two é". VBScript
// parameters are by reference unless declared otherwise, so the assignment can reach the caller's
// string, which is why the arguments go by reference. The last two cases fail before a procedure
// body runs: one name does not exist, and Echo lacks its second argument.
TEST_F(ControlInterfaces, VBScriptRunsGiveTheSameEitherWay) {
    make(L"VBScript",
         L"Function Echo(a, b)\n  Echo = a & \"|\" & b\n  a = \"changed \" & a\nEnd Function\n"
         L"Sub Raise()\n  Err.Raise 1234, \"TheSource\", \"The description\"\nEnd Sub\n"
         L"Sub Divide()\n  x = 1 / 0\nEnd Sub\n"
         L"Sub DoNothing()\nEnd Sub\n");
    compareEveryWay(*this,
                    {{L"Echo", {L"one", L"two \u00E9"}},
                     {L"Raise", {}},
                     {L"Divide", {}},
                     {L"DoNothing", {}},
                     {L"Missing", {L"x"}},
                     {L"Echo", {L"only one"}}},
                    false);
}

// JScript has no by-reference parameters, so the strings go by value and argumentsAfter repeats
// what was passed. A missing argument is no error in this language: the last case gives "only
// one|undefined". raiseNumber throws a bare number instead of an Error object, so that failure
// carries no message of the script's.
TEST_F(ControlInterfaces, JScriptRunsGiveTheSameEitherWay) {
    make(L"JScript",
         L"function echo(a, b) { return a + '|' + b; }\n"
         L"function raise() { throw new Error('The description'); }\n"
         L"function raiseNumber() { throw 42; }\n"
         L"function nothing() {}\n");
    compareEveryWay(*this,
                    {{L"echo", {L"one", L"two"}},
                     {L"raise", {}},
                     {L"raiseNumber", {}},
                     {L"nothing", {}},
                     {L"missing", {L"x"}},
                     {L"echo", {L"only one"}}},
                    true);
}

// The control hands out its error object, and the error object its own interface.
TEST_F(ControlInterfaces, TheErrorObjectAnswersForItsOwnInterface) {
    make(L"VBScript", L"Sub DoNothing()\nEnd Sub\n");
    // Stops here if make failed, since the calls below go through direct and collection.
    ASSERT_FALSE(HasFatalFailure());
    control::IScriptError* error = nullptr;
    ASSERT_EQ(direct->get_Error(&error), S_OK);
    ComPtr<control::IScriptError> owned = com::adopt(error);
    EXPECT_TRUE(own<control::IScriptError>(owned.Get(), control::kIScriptError));
    LONG count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);  // the global module and "m"
}

}  // namespace
}  // namespace tessarin::win

namespace tessarin::win {
namespace {

// A failing vtable call is given the form ITypeInfo::Invoke gives it: DISP_E_EXCEPTION, the
// call's code, and the thread's error information moved into the EXCEPINFO; a result that is
// no failure stays as it is and leaves the thread's error information alone.
TEST(ControlDispatchForm, AFailureTakesTheThreadsErrorInformation) {
    // Puts error information on the thread as a failing COM method does. SetErrorInfo keeps a
    // reference of its own, so both local ones can go.
    const auto setError = [](const wchar_t* description, const wchar_t* source) {
        ICreateErrorInfo* create = nullptr;
        ASSERT_EQ(CreateErrorInfo(&create), S_OK);
        create->SetDescription(const_cast<LPOLESTR>(description));
        create->SetSource(const_cast<LPOLESTR>(source));
        create->SetHelpFile(const_cast<LPOLESTR>(L"help.chm"));
        create->SetHelpContext(77);
        ComPtr<IErrorInfo> error;
        // The object made by CreateErrorInfo is written through ICreateErrorInfo and read through
        // IErrorInfo; SetErrorInfo wants the second.
        ASSERT_EQ(create->QueryInterface(IID_PPV_ARGS(&error)), S_OK);
        create->Release();
        ASSERT_EQ(SetErrorInfo(0, error.Get()), S_OK);
    };
    // Asking also takes the information off the thread, so a second call in a row would say false.
    const auto errorLeft = [] {
        IErrorInfo* left = nullptr;
        const bool found = GetErrorInfo(0, &left) == S_OK;
        if (left) left->Release();
        return found;
    };

    setError(L"The description", L"The source");
    EXCEPINFO info{};
    EXPECT_EQ(com::asDispatchException(E_ACCESSDENIED, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_ACCESSDENIED);
    // An EXCEPINFO carries its code in either wCode or scode; with scode filled, the other has to
    // be zero.
    EXPECT_EQ(info.wCode, 0);
    EXPECT_EQ(stringOf(info.bstrDescription), L"The description");
    EXPECT_EQ(stringOf(info.bstrSource), L"The source");
    EXPECT_EQ(stringOf(info.bstrHelpFile), L"help.chm");
    EXPECT_EQ(info.dwHelpContext, 77u);
    EXPECT_FALSE(errorLeft());
    // Frees the three texts before info is used again, as the next call would otherwise overwrite
    // their pointers.
    clearExcepInfo(info);

    // No error information: only the code.
    EXPECT_EQ(com::asDispatchException(DISP_E_UNKNOWNNAME, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(info.bstrDescription, nullptr);
    EXPECT_EQ(info.bstrSource, nullptr);
    clearExcepInfo(info);

    // Set once for both rounds: S_OK must leave it for S_FALSE, which is a success code too.
    setError(L"stays", L"");
    for (HRESULT ok : {S_OK, S_FALSE}) {
        EXPECT_EQ(com::asDispatchException(ok, &info), ok);
        EXPECT_EQ(info.scode, 0);
        EXPECT_EQ(info.bstrDescription, nullptr);
    }
    // Asked only after the loop, because the question itself removes the information.
    EXPECT_TRUE(errorLeft());
}

}  // namespace
}  // namespace tessarin::win
