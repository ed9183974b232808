// The common half of every automation object of the server: the module lock (reference counting
// and QueryInterface come from UnknownBase), ISupportErrorInfo and IDispatch through the type
// library, so member names, dispatch ids and argument conversion are exactly those of the IDL.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "comserver/dispatch_record.h"
#include "comserver/module.h"
#include "wincom/com_owners.h"
#include "wincom/unknown_base.h"

namespace tessarin::com {

template <class Interface>
class AutomationObject : public UnknownBase<Interface, ISupportErrorInfo> {
  public:
    using UnknownBase<Interface, ISupportErrorInfo>::AddRef;
    using UnknownBase<Interface, ISupportErrorInfo>::Release;

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == __uuidof(Interface) ? S_OK : S_FALSE;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = dispatchInfo_ ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        if (!dispatchInfo_) return TYPE_E_ELEMENTNOTFOUND;
        return dispatchInfo_.CopyTo(out);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!vtableInfo_) return E_UNEXPECTED;
        return vtableInfo_->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        if (HRESULT bad = checkDispatchRecord(params); FAILED(bad)) return bad;
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!vtableInfo_) return E_UNEXPECTED;
        // Keep the object alive through a call that might drop the caller's last reference.
        AddRef();
        HRESULT hr = vtableInfo_->Invoke(static_cast<Interface*>(this), member, flags, params,
                                         result, exception, argError);
        Release();
        return hr;
    }

    // The dispatch interface handed to script engines, not add-ref'd.
    IDispatch* dispatchInterface() noexcept { return static_cast<Interface*>(this); }

    // S_OK when the type information behind IDispatch was found; a creator that gets a failure
    // releases the object instead of handing it out.
    HRESULT typeInfoResult() const noexcept { return typeInfoResult_; }

  protected:
    // Reference count 1: the creator owns the first reference.
    AutomationObject() noexcept {
        typeInfoResult_ = typeInfoOf(__uuidof(Interface), false, dispatchInfo_.GetAddressOf());
        if (SUCCEEDED(typeInfoResult_)) {
            typeInfoResult_ = typeInfoOf(__uuidof(Interface), true, vtableInfo_.GetAddressOf());
        }
    }

  private:
    ModuleLock lock_;
    ComPtr<ITypeInfo> dispatchInfo_;
    ComPtr<ITypeInfo> vtableInfo_;
    HRESULT typeInfoResult_ = E_UNEXPECTED;
};

}  // namespace tessarin::com
