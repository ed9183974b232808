// Stand-ins for the objects a real host hands the plug-in: the messenger client's object
// (answers QueryInterface for the messenger interface and has a few read-only properties),
// a plain dispatch object without that interface, and a conversation window.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "hostdriver/variant.h"
#include "wincom/com_ids.h"
#include "wincom/unknown_base.h"

namespace tessarin::hostdriver {

// An IDispatch whose members are named read-only properties (DISPIDs 1, 2, ... in the order
// they were first set). Optionally it also answers QueryInterface for one more IID with the
// same pointer.
class StandInObject final : public com::UnknownBase<IDispatch> {
  public:
    // The messenger stand-in: offers ids::kMessengerInterface; MySigninName, MyFriendlyName,
    // MyStatus set.
    static Microsoft::WRL::ComPtr<StandInObject> messenger(
        const std::wstring& signinName = L"user@example.com",
        const std::wstring& friendlyName = L"Tessarin Host");
    // A dispatch object that lacks the messenger interface.
    static Microsoft::WRL::ComPtr<StandInObject> plain();
    // The conversation window a host passes with each command, tag and notification.
    static Microsoft::WRL::ComPtr<StandInObject> conversationWindow();
    // An object that has every member: any name gets an id, any call succeeds with an empty
    // result (what a compile check's top-level code may call).
    static Microsoft::WRL::ComPtr<StandInObject> accepting();

    void setProperty(const std::wstring& name, const std::wstring& text);
    void setProperty(const std::wstring& name, long value);
    // Property reads seen so far (each a name as the caller's GetIDsOfNames asked it).
    const std::vector<std::wstring>& reads() const { return reads_; }
    ULONG referenceCount() const { return references(); }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override;

  private:
    StandInObject(bool offersMessenger, bool acceptsAll = false)
        : offersMessenger_(offersMessenger), acceptsAll_(acceptsAll) {}
    ~StandInObject() override = default;
    // The messenger stand-in answers the messenger interface too.
    void* interfaceFor(REFIID iid) noexcept override;
    struct Property {
        std::wstring name;
        Variant value;
    };
    Property& slot(const std::wstring& name);

    bool offersMessenger_;
    bool acceptsAll_;
    std::vector<Property> properties_;
    std::vector<std::wstring> reads_;
};

}  // namespace tessarin::hostdriver
