// What the type library's dispatch makes of a failing method, for the server's direct calls
// into its own methods and for the engine layer's vtable calls into the Script Control, so that
// either comes back in the form a late-bound call gives.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "wincom/com_owners.h"

namespace tessarin::com {

// A failing result becomes DISP_E_EXCEPTION, with the method's code in the EXCEPINFO and the
// rest of it taken from the thread's error information (which this takes away). A result that
// is no failure stays as it is, and the EXCEPINFO untouched; a null EXCEPINFO gets nothing.
inline HRESULT asDispatchException(HRESULT failed, EXCEPINFO* exception) noexcept {
    if (SUCCEEDED(failed)) return failed;
    if (exception) {
        *exception = EXCEPINFO{};
        ComPtr<IErrorInfo> info;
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

}  // namespace tessarin::com
