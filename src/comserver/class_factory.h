// The class factory of clsPlugs. Each live factory and each LockServer(TRUE) holds a module lock.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>

#include "comserver/module.h"

namespace tessarin::com {

class PlugsClassFactory final : public IClassFactory {
  public:
    PlugsClassFactory() = default;  // reference count 1, owned by the creator
    PlugsClassFactory(const PlugsClassFactory&) = delete;
    PlugsClassFactory& operator=(const PlugsClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    ~PlugsClassFactory() = default;

    ModuleLock lock_;
    std::atomic<ULONG> references_{1};
};

}  // namespace tessarin::com
