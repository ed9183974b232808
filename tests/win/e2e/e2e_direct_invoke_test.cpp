// ParseCommand, ParseTag and ReceiveNotify skip the type library's dispatch when the host's
// arguments have exactly the declared types. Every call, of that shape or not, must give what the
// type library's dispatch gives for the same call: the same result, the same answer in the
// [in, out] string and the same failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace tessarin::e2e {
namespace {

using Microsoft::WRL::ComPtr;

// What one call left: its result, its answer string and its failure.
struct Outcome {
    // The defaults read as a failure with an impossible result type, so an Outcome nobody filled
    // in cannot pass for a successful call.
    HRESULT hr = E_FAIL;
    VARTYPE resultType = VT_ILLEGAL;
    VARIANT_BOOL resultValue = 0;
    std::wstring answer;
    // Taken from the EXCEPINFO; it stays 0 when the call filled in no exception.
    SCODE scode = 0;
    // Compares the fields one by one, so a difference in a single one makes two outcomes unequal.
    bool operator==(const Outcome&) const = default;
};

// googletest prints both sides of a failed EXPECT_EQ through this. std::hex stays in force for the
// numbers after it, so VARIANT_TRUE shows as ffff. The answer is narrowed character by character,
// which suits the ASCII texts used here.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "hr " << std::hex << o.hr << " result vt " << o.resultType << " value "
               << o.resultValue << " scode " << o.scode << " answer '"
               << std::string(o.answer.begin(), o.answer.end()) << "'";
}

// One call: the method, its flags and its argument list in dispatch order (last first), built
// afresh for every call around the answer string it is given.
struct Shape {
    const char* label;
    const wchar_t* method;
    WORD flags;
    // When false, the call passes a null result pointer, as a host does that ignores the return
    // value.
    bool wantResult;
    // The window pointer is borrowed for the call; the answer pointer must outlive the list, since
    // textOut keeps only the address.
    std::function<std::vector<VARIANT>(BSTR* answer, IDispatch* window)> arguments;
};

// Allocates a string that call() frees once the invocation is over.
VARIANT text(const wchar_t* value) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(value);
    return v;
}
// Takes no reference, so the list must not be passed through VariantClear, which would release one
// that was never added.
VARIANT window(IDispatch* object) {
    VARIANT v;
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object;
    return v;
}
// Points at the caller's BSTR, so whoever writes through it replaces that very string.
VARIANT textOut(BSTR* answer) {
    VARIANT v;
    V_VT(&v) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&v) = answer;
    return v;
}
VARIANT number(long value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

class DirectInvokeTest : public PluginTest {
  protected:
    // An ASSERT in the base SetUp leaves only that function, hence the check for a fatal failure
    // before going on. The scripts are written before initialize() runs.
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure()) return;
        // Claims "/a" and "42" alone. For "/a" with the argument "x y" the answer is "/a/x y";
        // "42" is there for the shape that passes the command as a number.
        writeScript(L"vbscripts\\a.vbs",
                    "Sub ParseCommand(sCommand, sCommandArg)\n"
                    "    If sCommand = \"/a\" Or sCommand = \"42\" Then\n"
                    "        CommandInfo.sResult = sCommand & \"/\" & sCommandArg\n"
                    "        CommandInfo.complete = \"true\"\n"
                    "    End If\n"
                    "End Sub\n"
                    "Sub ParseTag(sTag)\n"
                    "    CommandInfo.sResult = \"tag \" & sTag\n"
                    "    If sTag = \"(t)\" Then CommandInfo.complete = \"TRUE\"\n"
                    "End Sub\n");
        // Builds its answer for each notification but claims only code "n": n, hello and Ada give
        // "n:hello:Ada".
        writeScript(L"jscripts\\a.js",
                    "function ReceiveNotify(sNotifyCode, sText, sContactName) {\n"
                    "    RNotify.sTextToSend = sNotifyCode + ':' + sText + ':' + sContactName;\n"
                    "    RNotify.complete = sNotifyCode == 'n' ? 'true' : '';\n"
                    "}\n");
        ASSERT_TRUE(initialize().result.isTrue());

        // The type library's own dispatch of the interface, called on the interface itself.
        typeLibraryDispatchOf(plugin_.object(), typeInfo_, interface_);
    }
    // Drops the test's own references to the object before the base class uninitializes and
    // releases the plug-in.
    void TearDown() override {
        interface_.Reset();
        typeInfo_.Reset();
        PluginTest::TearDown();
    }

    // Makes one call by either route with fresh arguments, so nothing the first route wrote can
    // reach the second. Whatever was allocated is freed before it returns.
    Outcome call(const Shape& shape, bool throughTypeLibrary) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR name = const_cast<LPOLESTR>(shape.method);
        // Both routes use the DISPID the plug-in itself gives. EXPECT is used because ASSERT
        // cannot leave a function that returns a value.
        EXPECT_EQ(plugin_.object()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id),
                  S_OK);
        BSTR answer = SysAllocString(L"host text");
        std::vector<VARIANT> args = shape.arguments(&answer, conversation_.Get());
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        VARIANT* wanted = shape.wantResult ? &result : nullptr;
        Outcome out;
        // Both routes get the same DISPID, flags, parameters and result pointer; the type
        // library's route also needs the interface pointer to call through.
        out.hr = throughTypeLibrary
                     ? typeInfo_->Invoke(interface_.Get(), id, shape.flags, &params, wanted,
                                         &exception, &argError)
                     : plugin_.object()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, shape.flags,
                                                &params, wanted, &exception, &argError);
        // With no result wanted this stays VT_EMPTY, as VariantInit left it.
        out.resultType = V_VT(&result);
        out.resultValue = V_VT(&result) == VT_BOOL ? V_BOOL(&result) : 0;
        // Taking the length from the BSTR keeps embedded nulls, and a null string is told apart
        // from an empty one.
        out.answer = answer ? std::wstring(answer, SysStringLen(answer)) : L"(null)";
        out.scode = exception.scode;
        com::clearExcepInfo(exception);
        VariantClear(&result);
        // Frees whatever the variable holds now, which may be a string the call put in place of
        // "host text".
        SysFreeString(answer);
        // Only strings passed by value are freed here. The by-reference one was freed through
        // answer, and the window is borrowed.
        for (VARIANT& arg : args)
            if (V_VT(&arg) == VT_BSTR) SysFreeString(V_BSTR(&arg));
        return out;
    }

    ComPtr<ITypeInfo> typeInfo_;
    ComPtr<IUnknown> interface_;
};

TEST_F(DirectInvokeTest, EveryShapeGivesWhatTheTypeLibraryGives) {
    constexpr WORD kMethod = DISPATCH_METHOD;
    constexpr WORD kMethodGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    const std::vector<Shape> shapes = {
        {"command claimed", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             // Last parameter first: "/a" is the command and "x y" its argument.
             return std::vector<VARIANT>{textOut(a), window(w), text(L"x y"), text(L"/a")};
         }},
        {"command unclaimed", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L""), text(L"/b")};
         }},
        {"command, no window", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch*) {
             return std::vector<VARIANT>{textOut(a), window(nullptr), text(L"z"), text(L"/a")};
         }},
        {"command, method or get", L"ParseCommand", kMethodGet, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"q"), text(L"/a")};
         }},
        {"command, no result wanted", L"ParseCommand", kMethod, false,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"q"), text(L"/a")};
         }},
        {"command, a number for the name", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             // VT_I4 is not the declared string type, so the number has to be converted to "42",
             // which the script claims.
             return std::vector<VARIANT>{textOut(a), window(w), text(L"n"), number(42)};
         }},
        {"command, a null string", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             // A null BSTR counts as an empty string by COM convention, yet it is a different
             // pointer value to handle.
             VARIANT none;
             V_VT(&none) = VT_BSTR;
             V_BSTR(&none) = nullptr;
             return std::vector<VARIANT>{textOut(a), window(w), none, text(L"/b")};
         }},
        {"command, one argument short", L"ParseCommand", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"/a")};
         }},
        {"command, answer passed by value", L"ParseCommand", kMethod, true,
         [](BSTR*, IDispatch* w) {
             // Nothing points at the answer string in this shape, so it stays "host text" by
             // either route.
             return std::vector<VARIANT>{text(L"by value"), window(w), text(L"x"), text(L"/a")};
         }},
        {"command, as a property put", L"ParseCommand", DISPATCH_PROPERTYPUT, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"x"), text(L"/a")};
         }},
        {"tag claimed", L"ParseTag", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"(t)")};
         }},
        {"tag unclaimed", L"ParseTag", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"(u)")};
         }},
        {"notification claimed", L"ReceiveNotify", kMethod, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"Ada"), text(L"hello"),
                                         text(L"n")};
         }},
        {"notification unclaimed", L"ReceiveNotify", kMethodGet, true,
         [](BSTR* a, IDispatch* w) {
             return std::vector<VARIANT>{textOut(a), window(w), text(L"Bo"), text(L"hi"),
                                         text(L"m")};
         }},
    };
    for (const Shape& shape : shapes) {
        const Outcome direct = call(shape, false);
        const Outcome standard = call(shape, true);
        // EXPECT lets the remaining shapes run after a mismatch, and the label names the one that
        // differed.
        EXPECT_EQ(direct, standard) << shape.label;
    }
    // The cases above reach the scripts: a claimed command comes back with its answer.
    const Outcome claimed = call(shapes[0], false);
    // Equality alone would also hold if both routes failed alike, so one outcome is checked
    // against fixed values.
    EXPECT_EQ(claimed.hr, S_OK);
    EXPECT_EQ(claimed.resultValue, VARIANT_TRUE);
    EXPECT_EQ(claimed.answer, L"/a/x y");
    EXPECT_EQ(boxes_.boxes().size(), 0u);
}

}  // namespace
}  // namespace tessarin::e2e
