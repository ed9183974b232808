#include "comserver/declared_call.h"

#include <wrl/client.h>

namespace tessarin::com {

HRESULT asDispatchException(HRESULT failed, EXCEPINFO* exception) {
    if (SUCCEEDED(failed)) return failed;
    if (exception) {
        *exception = EXCEPINFO{};
        Microsoft::WRL::ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetDescription(&exception->bstrDescription);
            info->GetHelpFile(&exception->bstrHelpFile);
            info->GetSource(&exception->bstrSource);
            info->GetHelpContext(&exception->dwHelpContext);
        }
        exception->scode = failed;
    }
    return DISP_E_EXCEPTION;
}

bool DeclaredCall::isGet() const noexcept {
    return usable_ &&
           (flags_ == DISPATCH_PROPERTYGET || flags_ == (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) &&
           params_->cArgs == 0 && params_->cNamedArgs == 0;
}

bool DeclaredCall::isPut(VARTYPE type) const noexcept {
    return usable_ && flags_ == DISPATCH_PROPERTYPUT && params_->cArgs == 1 &&
           params_->cNamedArgs == 1 && params_->rgdispidNamedArgs &&
           params_->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT && V_VT(&params_->rgvarg[0]) == type;
}

bool DeclaredCall::isMethod(std::initializer_list<VARTYPE> types) const noexcept {
    if (!usable_ ||
        (flags_ != DISPATCH_METHOD && flags_ != (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return false;
    if (params_->cNamedArgs != 0 || params_->cArgs != types.size()) return false;
    UINT i = 0;
    for (VARTYPE type : types) {
        const VARIANT& arg = (*this)[i++];
        if (V_VT(&arg) != type) return false;
        if ((type & VT_BYREF) && !V_BYREF(&arg)) return false;
    }
    return true;
}

void setResult(VARIANT* result, VARIANT_BOOL value) noexcept {
    if (!result) return;
    VariantInit(result);
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = value;
}

void setResult(VARIANT* result, LONG value) noexcept {
    if (!result) return;
    VariantInit(result);
    V_VT(result) = VT_I4;
    V_I4(result) = value;
}

void setResult(VARIANT* result, BSTR value, HRESULT called) noexcept {
    if (!result) {
        SysFreeString(value);
        return;
    }
    VariantInit(result);
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = value;
    if (SUCCEEDED(called)) return;
    // A failing method's string goes out as the type library hands it on: as a copy made by
    // the system's VariantCopyInd (which makes a null string an empty one).
    VARIANT left = *result;
    VariantInit(result);
    if (FAILED(VariantCopyInd(result, &left))) VariantInit(result);
    VariantClear(&left);
}

}  // namespace tessarin::com
