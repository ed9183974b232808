// The bare side's own automation objects: a property bag whose members scripts read and write
// late-bound by name. One serves as the reply object CommandInfo (members complete and
// sResult), others as the Helper and RNotify every engine is given. The bare pass itself can
// reach the members either late-bound or as plain memory.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

namespace tessarin::bench {

class PropertyBag final : public IDispatch {
  public:
    // Members get DISPIDs 1, 2, ... in the order given; each starts as the empty text.
    // QueryInterface also answers the extra interface id, if one is given, with this object.
    static Microsoft::WRL::ComPtr<PropertyBag> create(const std::vector<std::wstring>& members,
                                                      const IID* extra = nullptr);

    // The DISPID of a member, or DISPID_UNKNOWN.
    DISPID idOf(const std::wstring& name) const;
    // The member's value as text (a copy of what the last put stored, converted).
    std::wstring text(DISPID id) const;
    // The object the member holds, or null.
    Microsoft::WRL::ComPtr<IDispatch> object(DISPID id) const;
    // The member's value itself, for a caller that reads and writes it as plain memory, as the
    // plug-in does with the members of its own reply objects; null for an unknown id.
    VARIANT* slot(DISPID id) { return const_cast<VARIANT*>(find(id) ? &find(id)->value : nullptr); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override;

  private:
    struct Member {
        std::wstring name;
        VARIANT value;
    };
    PropertyBag() = default;
    ~PropertyBag();
    const Member* find(DISPID id) const;

    ULONG refs_ = 1;
    IID extra_ = IID_NULL;
    std::vector<Member> members_;
};

}  // namespace tessarin::bench
