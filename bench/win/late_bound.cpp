#include "win/late_bound.h"

#include "wincom/com_owners.h"

namespace tessarin::bench {

namespace {
long long g_calls = 0;
}  // namespace

long long lateBoundCalls() {
    return g_calls;
}

HRESULT invokeReversed(IDispatch* target, DISPID member, WORD flags, VARIANT* reversed, UINT count,
                       VARIANT* result) {
    ++g_calls;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed, nullptr, count, 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    UINT badArgument = 0;
    HRESULT hr = target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                &info, &badArgument);
    if (hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        com::clearExcepInfo(info);
    }
    return hr;
}

HRESULT putText(IDispatch* target, DISPID member, BSTR text) {
    VARIANT value;
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = text;
    return invokeReversed(target, member, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

HRESULT putBool(IDispatch* target, DISPID member, bool on) {
    VARIANT value;
    V_VT(&value) = VT_BOOL;
    // An automation true is -1, not 1.
    V_BOOL(&value) = on ? VARIANT_TRUE : VARIANT_FALSE;
    return invokeReversed(target, member, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

Microsoft::WRL::ComPtr<IDispatch> dispatchOf(const VARIANT& value) {
    Microsoft::WRL::ComPtr<IDispatch> out;
    if (V_VT(&value) == VT_DISPATCH) {
        // The assignment adds a reference, as QueryInterface does below, so the caller's pointer
        // does not depend on the variant.
        out = V_DISPATCH(&value);
    } else if (V_VT(&value) == VT_UNKNOWN && V_UNKNOWN(&value)) {
        V_UNKNOWN(&value)->QueryInterface(IID_PPV_ARGS(&out));
    }
    return out;
}

}  // namespace tessarin::bench
