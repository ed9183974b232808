// The control's Error event: a small sink that calls the engine's handler.
#include <new>
#include <utility>

#include "platform/failure.h"
#include "wincom/com_owners.h"
#include "wincom/unknown_base.h"
#include "winplatform/script_control.h"

namespace tessarin::win {

namespace {

class ErrorSink final : public com::UnknownBase<IDispatch> {
  public:
    explicit ErrorSink(std::weak_ptr<EngineState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        if (id != member::kErrorEvent) return S_OK;
        // Nothing may leave this call but its result; the sink stays alive through the
        // handler even when the handler ends the subscription.
        ComPtr<IDispatch> self = this;
        try {
            EngineStatePtr state = state_.lock();
            if (!state || !state->handler) return S_OK;
            // Read before the handler clears the error, kept only once it has returned: a call
            // the host makes from inside the report starts by dropping what is kept.
            ErrorDetails seen = currentErrorOf(*state);
            ScriptEngine::ErrorHandler handler = state->handler;
            handler();
            state->eventError = std::move(seen);
        } catch (...) {
            return static_cast<HRESULT>(hresultOfCaught());
        }
        return S_OK;
    }

  private:
    // The control's event interface is a dispatch interface.
    void* interfaceFor(REFIID iid) noexcept override {
        if (iid == kControlEvents) return static_cast<IDispatch*>(this);
        return UnknownBase::interfaceFor(iid);
    }

    std::weak_ptr<EngineState> state_;
};

}  // namespace

void connectErrorEvent(const EngineStatePtr& state, ScriptEngine::ErrorHandler handler) {
    disconnectErrorEvent(*state);
    state->handler = std::move(handler);
    if (!state->handler) return;

    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (FAILED(state->control.As(&container)) ||
        FAILED(container->FindConnectionPoint(kControlEvents, &point)))
        return;
    ComPtr<IDispatch> sink = com::adopt<IDispatch>(new ErrorSink(state));
    DWORD cookie = 0;
    if (FAILED(point->Advise(sink.Get(), &cookie)) || cookie == 0) return;
    state->eventPoint = point;
    state->eventSink = sink;
    state->eventCookie = cookie;
}

void disconnectErrorEvent(EngineState& state) noexcept {
    state.handler = nullptr;
    if (state.eventCookie != 0 && state.eventPoint) state.eventPoint->Unadvise(state.eventCookie);
    state.eventCookie = 0;
    state.eventPoint.Reset();
    state.eventSink.Reset();
}

}  // namespace tessarin::win
