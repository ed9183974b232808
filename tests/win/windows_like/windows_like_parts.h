// Inside the Windows-like control: the state a control shares with its modules, its error
// object and its connection point, and the base of every wrapper.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wincom/com_owners.h"
#include "wincom/unknown_base.h"
#include "windows_like_control.h"

namespace tessarin::e2e::windowslike {

using Microsoft::WRL::ComPtr;

// Members the plug-in does not call but that fail the way AddCode and Run do.
inline constexpr DISPID kEval = 0x7D1;
inline constexpr DISPID kExecuteStatement = 0x7D2;

Counters& mutableCounters();
bool excepInfoLeftEmpty();

// The control's current error as Wine's control holds it.
struct ErrorSnapshot {
    long number = 0;
    std::wstring description;
    std::wstring source;
};

// Shared by a control and everything made from it; holds Wine's control and the event sinks.
class ControlCore {
  public:
    explicit ControlCore(ComPtr<IDispatch> inner) : inner_(std::move(inner)) {
        ++mutableCounters().coresAlive;
    }
    ~ControlCore() { --mutableCounters().coresAlive; }
    ControlCore(const ControlCore&) = delete;
    ControlCore& operator=(const ControlCore&) = delete;

    IDispatch* inner() const { return inner_.Get(); }

    // Calls a member of Wine's control or of one of its modules that runs script code. A
    // failure with a script error raises the Error event before it returns, then comes back as
    // DISP_E_EXCEPTION with the EXCEPINFO filled from the error.
    HRESULT scriptCall(IDispatch* target, DISPID id, REFIID iid, LCID lcid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* info, UINT* argError);

    DWORD advise(IDispatch* sink);
    bool unadvise(DWORD cookie);

  private:
    ErrorSnapshot currentError();
    void raiseErrorEvent();

    ComPtr<IDispatch> inner_;
    std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;
    DWORD nextCookie_ = 1;
};

using CorePtr = std::shared_ptr<ControlCore>;

// A heap object with one COM interface besides IUnknown (and whatever extraInterface adds),
// deleted with its last reference.
template <typename Interface>
class Counted : public com::UnknownBase<Interface> {
  protected:
    // Any interface beyond IUnknown and Interface; null when there is none.
    virtual void* extraInterface(REFIID) { return nullptr; }

  private:
    void* interfaceFor(REFIID iid) noexcept override {
        if (iid == IID_IUnknown || iid == __uuidof(Interface)) return static_cast<Interface*>(this);
        return extraInterface(iid);
    }
};

// A dispatch object that hands names and type information on to the object it wraps.
class Wrapper : public Counted<IDispatch> {
  public:
    explicit Wrapper(ComPtr<IDispatch> inner) : inner_(std::move(inner)) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
    }

  protected:
    ComPtr<IDispatch> inner_;
};

using com::adopt;

// Makes the wrapper of Wine's control.
ComPtr<IDispatch> wrapControl(ComPtr<IDispatch> inner);
// The connection point of a control's Error event.
ComPtr<IConnectionPoint> makeEventPoint(CorePtr core, IConnectionPointContainer* container);

}  // namespace tessarin::e2e::windowslike
