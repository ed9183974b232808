#include "win/bench_objects.h"

#include <oleauto.h>

#include "wincom/com_owners.h"

namespace tessarin::bench {

using Microsoft::WRL::ComPtr;

ComPtr<PropertyBag> PropertyBag::create(const std::vector<std::wstring>& members,
                                        const IID* extra) {
    ComPtr<PropertyBag> bag = com::adopt(new PropertyBag());
    if (extra) bag->extra_ = *extra;
    for (const std::wstring& name : members) {
        Member member{name, {}};
        V_VT(&member.value) = VT_BSTR;
        V_BSTR(&member.value) = SysAllocString(L"");
        bag->members_.push_back(member);
    }
    return bag;
}

PropertyBag::~PropertyBag() {
    for (Member& member : members_) VariantClear(&member.value);
}

DISPID PropertyBag::idOf(const std::wstring& name) const {
    for (size_t i = 0; i < members_.size(); ++i)
        if (CompareStringOrdinal(members_[i].name.c_str(), -1, name.c_str(), -1, TRUE) ==
            CSTR_EQUAL)
            return static_cast<DISPID>(i + 1);
    return DISPID_UNKNOWN;
}

const PropertyBag::Member* PropertyBag::find(DISPID id) const {
    // Ids count from 1, so id 1 is index 0. Testing for less than 1 before the cast also turns
    // away DISPID_UNKNOWN, which is -1.
    if (id < 1 || static_cast<size_t>(id) > members_.size()) return nullptr;
    return &members_[static_cast<size_t>(id) - 1];
}

std::wstring PropertyBag::text(DISPID id) const {
    const Member* member = find(id);
    if (!member) return std::wstring();
    VARIANT copy;
    VariantInit(&copy);
    std::wstring out;
    if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&member->value), 0, VT_BSTR)) &&
        V_BSTR(&copy))
        out.assign(V_BSTR(&copy), SysStringLen(V_BSTR(&copy)));
    VariantClear(&copy);
    return out;
}

ComPtr<IDispatch> PropertyBag::object(DISPID id) const {
    const Member* member = find(id);
    ComPtr<IDispatch> out;
    if (member && V_VT(&member->value) == VT_DISPATCH) out = V_DISPATCH(&member->value);
    return out;
}

HRESULT PropertyBag::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == extra_ && iid != IID_NULL)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PropertyBag::AddRef() {
    return ++refs_;
}

ULONG PropertyBag::Release() {
    // Copied first because the object is gone after delete.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT PropertyBag::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT PropertyBag::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT PropertyBag::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // Names after the first would be argument names, and members take none, so these are
        // unknown.
        ids[i] = i == 0 && names[0] ? idOf(names[0]) : DISPID_UNKNOWN;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT PropertyBag::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO*, UINT*) {
    Member* member = const_cast<Member*>(find(id));
    if (!member) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // Copied before the old value is cleared, so a failed copy leaves the member as it was.
        VARIANT stored;
        VariantInit(&stored);
        // By-reference values (a script variable) are stored as the value they refer to.
        HRESULT hr = VariantCopyInd(&stored, &params->rgvarg[0]);
        if (FAILED(hr)) return hr;
        VariantClear(&member->value);
        // A plain struct copy that moves ownership, so stored must not be cleared as well.
        member->value = stored;
        return S_OK;
    }
    // Script engines may set both flags for a plain read, so either one returns the value.
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
        if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (result) return VariantCopy(result, &member->value);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

}  // namespace tessarin::bench
