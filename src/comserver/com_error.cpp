#include "comserver/com_error.h"

#include <string>

namespace tessarin::com {

HRESULT hresultOfErrorNumber(std::int32_t number) noexcept {
    if (number >= 0 && number < 65536) {
        return static_cast<HRESULT>(0x800A0000u | static_cast<std::uint32_t>(number));
    }
    if (number < 0) return static_cast<HRESULT>(number);
    return E_FAIL;
}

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
    return raiseError(iid, hresultOfErrorNumber(failure.number()), failure.description(),
                      failure.source());
}

}  // namespace tessarin::com
