// The class factory of clsPlugs. Each live factory and each LockServer(TRUE) holds a module lock.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "comserver/module.h"
#include "wincom/unknown_base.h"

namespace tessarin::com {

class PlugsClassFactory final : public UnknownBase<IClassFactory> {
  public:
    PlugsClassFactory() = default;  // reference count 1, owned by the creator

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    ~PlugsClassFactory() override = default;

    ModuleLock lock_;
};

}  // namespace tessarin::com
