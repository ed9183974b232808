#include "comserver/declared_call.h"

namespace tessarin::com {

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

namespace {

wchar_t lowerAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool plainAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_';
}

bool sameName(const wchar_t* asked, const wchar_t* member) {
    for (; *asked && *member; ++asked, ++member)
        if (!plainAscii(*asked) || lowerAscii(*asked) != lowerAscii(*member)) return false;
    return *asked == 0 && *member == 0;
}

}  // namespace

bool knownName(const ids::Member* members, std::size_t count, REFIID iid, LPOLESTR* names,
               UINT nameCount, DISPID* id) noexcept {
    if (iid != IID_NULL || nameCount != 1 || !names || !names[0] || !id) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (sameName(names[0], members[i].name)) {
            *id = members[i].id;
            return true;
        }
    }
    return false;
}

}  // namespace tessarin::com
