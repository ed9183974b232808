// The common half of every automation object of the server: reference counting, the module
// lock, QueryInterface, ISupportErrorInfo and IDispatch through the type library, so member
// names, dispatch ids and argument conversion are exactly those of the IDL.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>

#include "comserver/dispatch_record.h"
#include "comserver/module.h"

namespace tessarin::com {

template <class Interface>
class AutomationObject : public Interface, public ISupportErrorInfo {
  public:
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
        } else if (iid == IID_ISupportErrorInfo) {
            *out = static_cast<ISupportErrorInfo*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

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
        dispatchInfo_->AddRef();
        *out = dispatchInfo_;
        return S_OK;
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
        typeInfoResult_ = typeInfoOf(__uuidof(Interface), false, &dispatchInfo_);
        if (SUCCEEDED(typeInfoResult_)) {
            typeInfoResult_ = typeInfoOf(__uuidof(Interface), true, &vtableInfo_);
        }
    }
    virtual ~AutomationObject() {
        if (vtableInfo_) vtableInfo_->Release();
        if (dispatchInfo_) dispatchInfo_->Release();
    }

  private:
    ModuleLock lock_;
    std::atomic<ULONG> references_{1};
    ITypeInfo* dispatchInfo_ = nullptr;
    ITypeInfo* vtableInfo_ = nullptr;
    HRESULT typeInfoResult_ = E_UNEXPECTED;
};

}  // namespace tessarin::com
