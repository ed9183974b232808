/*
 * Builds the thread's COM error information from a failure or a caught exception, and gives back
 * the HRESULT that the COM method should return.
 */
#include "comserver/com_error.h"

#include <string>

#include "wincom/com_owners.h"

namespace tessarin::com {

HRESULT raiseError(REFIID iid, HRESULT hr, const Text& description, const Text& source) noexcept {
    // Best effort: without memory for the record the caller still gets the HRESULT.
    try {
        ComPtr<ICreateErrorInfo> create;
        // The caller's hr goes back, not the error of creating the record, so the original failure
        // is not masked.
        if (FAILED(CreateErrorInfo(&create))) return hr;
        // Copies to wchar_t strings, because the setters take non-const wide pointers.
        std::wstring desc(description.begin(), description.end());
        std::wstring src(source.begin(), source.end());
        create->SetGUID(iid);
        create->SetDescription(desc.data());
        create->SetSource(src.data());
        ComPtr<IErrorInfo> info;
        if (SUCCEEDED(create.As(&info))) SetErrorInfo(0, info.Get());
    } catch (...) {
    }
    return hr;
}

HRESULT raiseFailure(REFIID iid, const Failure& failure) noexcept {
    return raiseError(iid, static_cast<HRESULT>(failure.hresult()), failure.description(),
                      failure.source());
}

HRESULT raiseCaught(REFIID iid) noexcept {
    try {
        // failureOfCaught may itself throw, for instance when memory is short, hence the inner
        // try.
        return raiseFailure(iid, failureOfCaught());
    } catch (...) {
        return static_cast<HRESULT>(hresultOfCaught());  // not even the failure could be made
    }
}

Failure unreadableTypeLibrary(HRESULT hr) {
    return Failure::ofHresult(hr, u"The type library of the plug-in cannot be read");
}

}  // namespace tessarin::com
