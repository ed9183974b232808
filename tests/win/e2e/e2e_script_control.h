// A Script Control of the test's own, to learn what the control's error object says about a
// failing run, so the plug-in's error report can be compared with the engine's own values.
#pragma once

#include <windows.h>

#include <string>

#include "hostdriver/plugin_driver.h"

namespace tessarin::e2e {

using namespace tessarin::hostdriver;

struct ScriptErrorValues {
    bool failed = false;  // the run failed
    std::wstring run;     // how the run ended, for failure messages
    std::wstring description;
    std::wstring text;
    long number = 0;
    long line = 0;
    long column = 0;
    std::wstring source;
};

inline std::wstring textProperty(const PluginDriver& object, const wchar_t* name) {
    CallResult call = object.call(name, Arguments{}, DISPATCH_PROPERTYGET);
    Variant text;
    if (call.ok() &&
        SUCCEEDED(VariantChangeType(text.put(), call.result.addressof(), 0, VT_BSTR))) {
        return textOf(text.ref().bstrVal);
    }
    return L"<" + std::wstring(name) + L" unreadable>";
}

inline long numberProperty(const PluginDriver& object, const wchar_t* name) {
    CallResult call = object.call(name, Arguments{}, DISPATCH_PROPERTYGET);
    Variant number;
    if (call.ok() &&
        SUCCEEDED(VariantChangeType(number.put(), call.result.addressof(), 0, VT_I4))) {
        return number.ref().lVal;
    }
    return -999999;
}

// Adds the code to a fresh control of the language and runs the procedure with by-value
// string arguments; reads the control's error object afterwards.
inline ScriptErrorValues errorOfRun(const std::wstring& language, const std::wstring& code,
                                    const std::wstring& procedure, const std::wstring& arg1,
                                    const std::wstring& arg2) {
    ScriptErrorValues out;
    PluginDriver control;
    if (FAILED(control.create(L"MSScriptControl.ScriptControl"))) {
        out.description = L"<no Script Control>";
        return out;
    }
    Arguments lang;
    lang.add(language);
    control.call(L"Language", lang, DISPATCH_PROPERTYPUT);
    Arguments text;
    text.add(code);
    control.call(L"AddCode", text);
    // Run takes its arguments as one array of variants, by reference.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    for (LONG i = 0; i < 2; ++i) {
        Variant element;
        VARIANT* text = element.put();
        text->vt = VT_BSTR;
        text->bstrVal = SysAllocString((i == 0 ? arg1 : arg2).c_str());
        SafeArrayPutElement(array, &i, element.addressof());
    }
    Arguments run;
    run.add(procedure).addRef(&array);
    CallResult ran = control.call(L"Run", run);
    SafeArrayDestroy(array);
    out.failed = !ran.ok();
    out.run = ran.describe();

    CallResult error = control.call(L"Error", Arguments{}, DISPATCH_PROPERTYGET);
    if (!error.ok() || error.result.type() != VT_DISPATCH) return out;
    PluginDriver errorObject;
    errorObject.attach(error.result.ref().pdispVal);
    out.description = textProperty(errorObject, L"Description");
    out.text = textProperty(errorObject, L"Text");
    out.number = numberProperty(errorObject, L"Number");
    out.line = numberProperty(errorObject, L"Line");
    out.column = numberProperty(errorObject, L"Column");
    out.source = textProperty(errorObject, L"Source");
    return out;
}

// The report a script error gives: eight lines joined by CR LF.
inline std::wstring errorReport(const std::wstring& firstLine, const ScriptErrorValues& values) {
    return firstLine + L"\r\n\r\nDescription: " + values.description + L"\r\nText: " + values.text +
           L"\r\nNumber: " + std::to_wstring(values.number) + L"\r\nLine: " +
           std::to_wstring(values.line) + L"\r\nColumn: " + std::to_wstring(values.column) +
           L"\r\nSource: " + values.source;
}

}  // namespace tessarin::e2e
