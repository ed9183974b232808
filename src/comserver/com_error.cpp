#include "comserver/com_error.h"

#include <string>

namespace tessarin::com {

HRESULT raiseError(REFIID iid, HRESULT hr, const Text& description, const Text& source) noexcept {
    // Best effort: without memory for the record the caller still gets the HRESULT.
    try {
        ICreateErrorInfo* create = nullptr;
        if (FAILED(CreateErrorInfo(&create))) return hr;
        std::wstring desc(description.begin(), description.end());
        std::wstring src(source.begin(), source.end());
        create->SetGUID(iid);
        create->SetDescription(desc.data());
        create->SetSource(src.data());
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    } catch (...) {
    }
    return hr;
}

HRESULT raiseFailure(REFIID iid, const Failure& failure) noexcept {
    return raiseError(iid, static_cast<HRESULT>(failure.hresult()), failure.description(),
                      failure.source());
}

Failure unreadableTypeLibrary(HRESULT hr) {
    return Failure::ofHresult(hr, u"The type library of the plug-in cannot be read");
}

}  // namespace tessarin::com
