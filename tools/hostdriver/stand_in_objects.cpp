#include "hostdriver/stand_in_objects.h"

namespace tessarin::hostdriver {

using Microsoft::WRL::ComPtr;

ComPtr<StandInObject> StandInObject::messenger(const std::wstring& signinName,
                                               const std::wstring& friendlyName) {
    ComPtr<StandInObject> object = com::adopt(new StandInObject(true));
    object->setProperty(L"MySigninName", signinName);
    object->setProperty(L"MyFriendlyName", friendlyName);
    object->setProperty(L"MyStatus", 2L);  // online
    return object;
}

ComPtr<StandInObject> StandInObject::plain() {
    ComPtr<StandInObject> object = com::adopt(new StandInObject(false));
    object->setProperty(L"MySigninName", L"user@example.com");
    return object;
}

ComPtr<StandInObject> StandInObject::conversationWindow() {
    ComPtr<StandInObject> object = com::adopt(new StandInObject(false));
    object->setProperty(L"Caption", L"Conversation");
    return object;
}

ComPtr<StandInObject> StandInObject::accepting() {
    return com::adopt(new StandInObject(false, true));
}

// Finds a name without regard to case, or appends an empty property under the spelling given. The
// reference lasts only until the next append, which may move the vector's storage.
StandInObject::Property& StandInObject::slot(const std::wstring& name) {
    for (auto& property : properties_) {
        if (_wcsicmp(property.name.c_str(), name.c_str()) == 0) return property;
    }
    properties_.push_back({name, Variant()});
    return properties_.back();
}

void StandInObject::setProperty(const std::wstring& name, const std::wstring& text) {
    VARIANT* value = slot(name).value.put();
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void StandInObject::setProperty(const std::wstring& name, long number) {
    VARIANT* value = slot(name).value.put();
    value->vt = VT_I4;
    value->lVal = number;
}

void* StandInObject::interfaceFor(REFIID iid) noexcept {
    if (offersMessenger_ && iid == ids::kMessengerInterface) return static_cast<IDispatch*>(this);
    return UnknownBase::interfaceFor(iid);
}

HRESULT StandInObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT StandInObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT StandInObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // An accepting object adds the name first, so the search below finds it.
    if (acceptsAll_) slot(names[0]);
    for (size_t p = 0; p < properties_.size(); ++p) {
        if (_wcsicmp(properties_[p].name.c_str(), names[0]) == 0) {
            ids[0] = static_cast<DISPID>(p + 1);
            break;
        }
    }
    // Names after the first are argument names, which no member has, so asking for them fails even
    // though ids[0] may be filled in.
    if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;
    return hr;
}

HRESULT StandInObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO*, UINT*) {
    if (id < 1 || static_cast<size_t>(id) > properties_.size()) return DISP_E_MEMBERNOTFOUND;
    // Flags and arguments are ignored here, and nothing is added to reads_.
    if (acceptsAll_) {
        if (result) VariantInit(result);
        return S_OK;
    }
    // Tests the bit rather than the whole value, since a caller may combine property get with
    // method call.
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;  // read-only
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    const Property& property = properties_[static_cast<size_t>(id - 1)];
    // Noted even when the caller wants no result, and under the stored spelling: a read of
    // "mystatus" is noted as MyStatus.
    reads_.push_back(property.name);
    if (!result) return S_OK;
    VariantInit(result);
    // VariantCopy duplicates a BSTR, so the caller frees its own copy and the property keeps its
    // value.
    return VariantCopy(result, const_cast<VARIANT*>(&property.value.ref()));
}

}  // namespace tessarin::hostdriver
