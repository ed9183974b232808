#include "winplatform/variant_util.h"

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace tessarin::win {

Text textOf(BSTR value) {
    if (!value) return Text();
    // The length comes from the BSTR's own prefix, so null characters inside the string survive.
    return Text(reinterpret_cast<const char16_t*>(value), SysStringLen(value));
}

Text textOf(const VARIANT& value) {
    if (V_VT(&value) == VT_BSTR) return textOf(V_BSTR(&value));
    Variant converted;
    HRESULT hr = VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, VT_BSTR);
    if (FAILED(hr)) throw Failure(errorNumberOf(hr), automationErrorText(hr));
    return textOf(V_BSTR(&converted.ref()));
}

std::int32_t int32Of(const VARIANT& value) {
    if (V_VT(&value) == VT_I4) return V_I4(&value);
    Variant converted;
    HRESULT hr = VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, VT_I4);
    if (FAILED(hr)) throw Failure(errorNumberOf(hr), automationErrorText(hr));
    return V_I4(&converted.ref());
}

std::int32_t errorNumberOf(HRESULT hr) {
    // 0x800A000D has the control facility and code 13, so it gives 13. The FAILED test lets a
    // positive number through even if its bits happen to match that facility.
    if (FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_CONTROL) return HRESULT_CODE(hr);
    // The dispatch errors the automation runtime gives numbers of its own.
    switch (hr) {
        case DISP_E_OVERFLOW:
            return kErrOverflow;
        case E_OUTOFMEMORY:
            return kErrOutOfMemory;
        case DISP_E_BADINDEX:
            return kErrSubscriptOutOfRange;
        case DISP_E_ARRAYISLOCKED:
            return kErrArrayLocked;
        case DISP_E_DIVBYZERO:
            return kErrDivisionByZero;
        case DISP_E_TYPEMISMATCH:
            return kErrTypeMismatch;
        case E_NOINTERFACE:
            return kErrNoAutomation;
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            return kErrNoSuchMember;
        case DISP_E_NONAMEDARGS:
            return kErrNoNamedArguments;
        case DISP_E_PARAMNOTFOUND:
            return kErrNamedArgumentNotFound;
        case DISP_E_PARAMNOTOPTIONAL:
            return kErrArgumentNotOptional;
        case DISP_E_BADPARAMCOUNT:
            return kErrWrongArgumentCount;
        default:
            return static_cast<std::int32_t>(hr);
    }
}

Text automationErrorText(HRESULT hr) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "Automation error 0x%08lX",
                  static_cast<unsigned long>(hr));
    return asciiText(buffer);
}

HRESULT invokeMember(IDispatch* target, DISPID member, WORD flags, VARIANT* args, UINT count,
                     VARIANT* result, EXCEPINFO* info) {
    // The dispatch call takes its arguments last first. The control's members take at most
    // three, which fit on the stack; more go to the heap.
    constexpr UINT kOnStack = 4;
    VARIANT local[kOnStack];
    std::vector<VARIANT> heap;
    VARIANT* reversed = local;
    if (count > kOnStack) {
        heap.resize(count);
        reversed = heap.data();
    }
    // Three arguments a, b, c go out as c, b, a. These are bitwise copies that own nothing: the
    // caller's variants still hold the strings and are not cleared here.
    for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = count ? reversed : nullptr;
    params.cArgs = count;
    // A property put must name its new value DISPID_PROPERTYPUT, and named arguments come first in
    // rgvarg, so the value has to be the caller's last argument.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    UINT badArgument = 0;
    HRESULT hr = target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, info,
                                &badArgument);
    // info must not be null, since it is read here. Resetting the pointer keeps the deferred
    // fill-in from running twice.
    if (hr == DISP_E_EXCEPTION && info->pfnDeferredFillIn) {
        info->pfnDeferredFillIn(info);
        info->pfnDeferredFillIn = nullptr;
    }
    return hr;
}

ErrorDetails detailsOf(HRESULT hr, const EXCEPINFO& info) {
    ErrorDetails details;
    if (hr != DISP_E_EXCEPTION) return details;
    // The scode may be a full HRESULT and is reduced, while wCode is already a plain number. If
    // both are 0, failureOf falls back to the call's HRESULT.
    details.number = info.scode != 0 ? errorNumberOf(info.scode) : info.wCode;
    details.description = textOf(info.bstrDescription);
    details.source = textOf(info.bstrSource);
    return details;
}

Failure failureOf(HRESULT hr, const ErrorDetails& details) {
    const std::int32_t number = details.number != 0 ? details.number : errorNumberOf(hr);
    // Some engines leave the texts of an error empty; a failure always says something.
    Text description = details.description;
    if (description.empty()) {
        // A negative number is still an HRESULT and reads best in hex; a positive one without a
        // standard text, say 1234, becomes "Run-time error 1234".
        if (const char16_t* standard = runtimeErrorText(number))
            description = standard;
        else if (number < 0)
            description = automationErrorText(static_cast<HRESULT>(number));
        else
            description = u"Run-time error " + decimalText(number);
    }
    // The source stays as the failure gave it, empty too: it names who failed, and a text of
    // the program's own would name the wrong one.
    return Failure(number, std::move(description), details.source);
}

}  // namespace tessarin::win
