/*
 * Compiles one script's text in a newly created Script Control and turns the control's Error
 * object into a ScriptProblem. checkScript works in a fixed order: create the control, set
 * Language, switch AllowUI off, add the named objects, and only then AddCode. A failure to create
 * the control or set its language leaves checked false with the reason in why. A failure of
 * AddCode leaves checked true and fills problem.
 */
#include "hosttool/script_check.h"

#include <vector>

#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::hostdriver {

namespace {

constexpr const wchar_t* kNamedObjects[] = {L"MSN", L"Helper", L"CommandInfo", L"RNotify"};

// Integers arrive as VT_I4 or VT_I2; a result of another type reads as 0, so a missing line or
// column becomes 0 instead of an error.
long numberOf(const CallResult& call) {
    const VARIANT& v = call.result.ref();
    if (v.vt == VT_I4) return v.lVal;
    if (v.vt == VT_I2) return v.iVal;
    return 0;
}

std::wstring textOf(const CallResult& call) {
    const VARIANT& v = call.result.ref();
    return v.vt == VT_BSTR ? hostdriver::textOf(v.bstrVal) : std::wstring();
}

}  // namespace

std::wstring progIdOf(ScriptSlot slot) {
    return wide(languageOf(slot).language);
}

// Goes by the class registered for the ProgID, not by the slot: a VBScript ProgID registered to
// the JScript class gives the JScript name. An unregistered ProgID, or another class, falls back
// to the slot's own name.
std::wstring engineLanguageOf(ScriptSlot slot) {
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(progIdOf(slot).c_str(), &clsid))) {
        if (IsEqualCLSID(clsid, win::kJScriptEngine)) return nameOf(&ScriptEngineMembers::myPlugJs);
        if (IsEqualCLSID(clsid, kVBScriptEngine)) return nameOf(&ScriptEngineMembers::myPlugVbs);
    }
    return wide(languageOf(slot).name);
}

CheckResult checkScript(ScriptSlot slot, const std::string& bytes) {
    CheckResult out;
    out.engineLanguage = engineLanguageOf(slot);
    Microsoft::WRL::ComPtr<IDispatch> object;
    HRESULT hr = CoCreateInstance(win::kScriptControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(object.GetAddressOf()));
    if (FAILED(hr)) {
        out.why = L"the Script Control cannot be created (" + hresultText(hr) + L")";
        return out;
    }
    PluginDriver control;
    control.attach(object.Get());
    Arguments language;
    language.add(progIdOf(slot));
    if (!control.call(L"Language", language, DISPATCH_PROPERTYPUT).ok()) {
        out.why = L"the " + progIdOf(slot) + L" engine is missing";
        return out;
    }
    Arguments noUi;
    VARIANT no;
    VariantInit(&no);
    no.vt = VT_BOOL;
    no.boolVal = VARIANT_FALSE;
    noUi.addVariant(no);
    control.call(L"AllowUI", noUi, DISPATCH_PROPERTYPUT);
    // AddCode also runs top-level code, so these names must exist before it.
    for (const wchar_t* name : kNamedObjects) {
        Microsoft::WRL::ComPtr<StandInObject> stand = StandInObject::accepting();
        Arguments args;
        args.add(std::wstring(name)).add(stand.Get());
        control.call(L"AddObject", args);
    }
    out.checked = true;
    Arguments code;
    code.add(ansiText(bytes));
    if (control.call(L"AddCode", code).ok()) return out;

    CallResult error = control.call(L"Error", Arguments{}, DISPATCH_PROPERTYGET);
    if (!error.ok() || error.result.type() != VT_DISPATCH) {
        out.problem = ScriptProblem{true, 0, 0, 0, L"the file does not compile", L"", L""};
        return out;
    }
    PluginDriver details;
    details.attach(error.result.ref().pdispVal);
    auto get = [&](const wchar_t* name) {
        return details.call(name, Arguments{}, DISPATCH_PROPERTYGET);
    };
    ScriptProblem problem;
    problem.number = numberOf(get(L"Number"));
    problem.line = numberOf(get(L"Line"));
    problem.column = numberOf(get(L"Column"));
    problem.description = textOf(get(L"Description"));
    problem.source = textOf(get(L"Source"));
    problem.text = textOf(get(L"Text"));
    // A source such as "Microsoft VBScript compilation error" matches; "Microsoft VBScript runtime
    // error" does not.
    problem.compile = problem.source.find(L"compilation error") != std::wstring::npos;
    // Clear empties the Error object, so it follows the last read.
    details.call(L"Clear", Arguments{});
    out.problem = problem;
    return out;
}

}  // namespace tessarin::hostdriver
