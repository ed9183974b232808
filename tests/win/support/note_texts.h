// The arguments of a test recorder's "Note" call as texts, first argument first.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "platform/text.h"
#include "wincom/com_owners.h"

namespace tessarin {

// S_OK with the texts, or DISP_E_TYPEMISMATCH when an argument does not convert to a string.
inline HRESULT noteTexts(const DISPPARAMS& params, std::vector<Text>& texts) {
    texts.clear();
    for (UINT i = params.cArgs; i-- > 0;) {
        com::Variant text;
        if (FAILED(VariantChangeType(text.put(), &params.rgvarg[i], 0, VT_BSTR)))
            return DISP_E_TYPEMISMATCH;
        texts.emplace_back(reinterpret_cast<const char16_t*>(V_BSTR(&text.ref())),
                           SysStringLen(V_BSTR(&text.ref())));
    }
    return S_OK;
}

}  // namespace tessarin
