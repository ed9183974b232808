// Late-bound calls by member id, made the cheapest way: arguments laid out last first on the
// caller's stack, no copies. Every call is counted, so a run can report how many dispatch
// calls one operation of the bare side makes.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

namespace tessarin::bench {

// Dispatch calls made through the functions below since the program started.
long long lateBoundCalls();

// Invoke with the arguments already in dispatch order (last argument first). A property put
// passes its single argument as the named DISPID_PROPERTYPUT argument. The EXCEPINFO of a
// failure is filled in and freed here: the bare loops ignore failures as the plug-in does.
HRESULT invokeReversed(IDispatch* target, DISPID member, WORD flags, VARIANT* reversed, UINT count,
                       VARIANT* result);

inline HRESULT getMember(IDispatch* target, DISPID member, VARIANT* result) {
    return invokeReversed(target, member, DISPATCH_PROPERTYGET, nullptr, 0, result);
}

HRESULT putText(IDispatch* target, DISPID member, BSTR text);
HRESULT putBool(IDispatch* target, DISPID member, bool value);

// The dispatch pointer a result variant holds (VT_DISPATCH, or VT_UNKNOWN that offers one);
// null otherwise. The variant is left as it was.
Microsoft::WRL::ComPtr<IDispatch> dispatchOf(const VARIANT& value);

}  // namespace tessarin::bench
