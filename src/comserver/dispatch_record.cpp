/*
 * Checks a caller's argument record in an order that tests each pointer before a later check reads
 * through it.
 */
#include "comserver/dispatch_record.h"

namespace tessarin::com {

namespace {

bool isNullReference(const VARIANT& arg) {
    return (V_VT(&arg) & VT_BYREF) && !V_BYREF(&arg);
}

}  // namespace

HRESULT checkDispatchRecord(const DISPPARAMS* params) noexcept {
    if (!params) return E_INVALIDARG;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
    if (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) return E_INVALIDARG;
    for (UINT i = 0; i < params->cArgs; ++i) {
        const VARIANT& arg = params->rgvarg[i];
        if (isNullReference(arg)) return E_INVALIDARG;
        // The test above has shown the outer reference to be non-null, so it can be followed one
        // level to the inner variant.
        if (V_VT(&arg) == (VT_BYREF | VT_VARIANT) && isNullReference(*V_VARIANTREF(&arg)))
            return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace tessarin::com
