// Member calls into the control, and what a failing one turns into.
#include "winplatform/script_control.h"

#include <utility>

namespace tessarin::win {

ErrorDetails currentErrorOf(IDispatch* control) noexcept {
    ErrorDetails details;
    try {
        ComPtr<IDispatch> error = errorObjectOf(control);
        Variant number, description, source;
        callPlain(error.Get(), member::kNumber, DISPATCH_PROPERTYGET, nullptr, 0, number.put());
        callPlain(error.Get(), member::kDescription, DISPATCH_PROPERTYGET, nullptr, 0,
                  description.put());
        callPlain(error.Get(), member::kSource, DISPATCH_PROPERTYGET, nullptr, 0, source.put());
        details.number = errorNumberOf(int32Of(number.ref()));
        details.description = textOf(description.ref());
        details.source = textOf(source.ref());
    } catch (...) {
        return ErrorDetails{};
    }
    return details;
}

namespace {

// The number in the control's current error; 0 when there is none or it cannot be read.
std::int32_t currentNumberOf(IDispatch* control) noexcept {
    try {
        ComPtr<IDispatch> error = errorObjectOf(control);
        Variant number;
        callPlain(error.Get(), member::kNumber, DISPATCH_PROPERTYGET, nullptr, 0, number.put());
        return errorNumberOf(int32Of(number.ref()));
    } catch (...) {
        return 0;
    }
}

// Clears a left-over error; a control that cannot be reached keeps it.
void clearLeftOver(EngineState& state, IDispatch* control) noexcept {
    state.errorLeftOver = false;
    try {
        ComPtr<IDispatch> error = errorObjectOf(control);
        Variant ignored;
        callPlain(error.Get(), member::kClear, DISPATCH_METHOD, nullptr, 0, ignored.put());
    } catch (...) {
    }
}

// Where the control raises no Error event, the report of a script error is made here, once per
// failing call.
void reportWithoutEvent(const EngineState& state) noexcept {
    if (state.eventCookie != 0 || !state.handler) return;
    try {
        // A copy: the handler may end the subscription while it runs.
        ScriptEngine::ErrorHandler handler = state.handler;
        handler();
    } catch (...) {
        // The failure being thrown is the caller's news; a failing report adds nothing to it.
    }
}

// The control could not find the member or procedure named: no script code ran, so the call
// left nothing in the error object. The control says so either in its result or, wrapped as
// an exception, in the code of an otherwise empty EXCEPINFO.
bool nothingRan(HRESULT hr, const EXCEPINFO& info) {
    if (hr == DISP_E_UNKNOWNNAME) return true;
    return hr == DISP_E_EXCEPTION && info.scode == DISP_E_UNKNOWNNAME && info.wCode == 0 &&
           !info.bstrDescription && !info.bstrSource;
}

}  // namespace

void callPlain(IDispatch* target, DISPID id, WORD flags, VARIANT* args, UINT count,
               VARIANT* result) {
    EXCEPINFO info{};
    HRESULT hr = invokeMember(target, id, flags, args, count, result, &info);
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    if (FAILED(hr)) throw failureOf(hr, details);
}

void beforeCall(EngineState& state) noexcept {
    state.eventError = ErrorDetails{};
    if (state.errorLeftOver) clearLeftOver(state, state.control.Get());
}

Failure failureAfterCall(EngineState& state, HRESULT hr, EXCEPINFO& info) {
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    IDispatch* control = state.control.Get();
    ErrorDetails current = currentErrorOf(control);
    // The Error event's handler clears the error before the call returns, so what the event
    // saw comes first; the error object is read only where no event came.
    ErrorDetails seen = std::exchange(state.eventError, ErrorDetails{});
    if (seen.empty()) seen = current;
    if (details.description.empty() && details.source.empty() && !seen.empty()) {
        if (seen.number != 0) details.number = seen.number;
        details.description = std::move(seen.description);
        details.source = std::move(seen.source);
    }
    Failure failure = failureOf(hr, details);
    if (current.number != 0) {
        reportWithoutEvent(state);
        state.errorLeftOver = currentErrorOf(control).number != 0;
    }
    return failure;
}

void reportScriptErrorAfterCall(EngineState& state, HRESULT hr, const EXCEPINFO& info) noexcept {
    if (nothingRan(hr, info)) return;
    IDispatch* control = state.control.Get();
    if (currentNumberOf(control) == 0) return;
    reportWithoutEvent(state);
    state.errorLeftOver = currentNumberOf(control) != 0;
}

void callControl(const EngineStatePtr& state, IDispatch* target, DISPID id, WORD flags,
                 VARIANT* args, UINT count, VARIANT* result) {
    // Counted references for the length of the call: a report below may let the host re-enter
    // and release the engine.
    EngineStatePtr keepState = state;
    ComPtr<IDispatch> keepTarget = target;

    beforeCall(*keepState);
    EXCEPINFO info{};
    HRESULT hr = invokeMember(target, id, flags, args, count, result, &info);
    if (SUCCEEDED(hr)) {
        clearExcepInfo(info);
        return;
    }
    throw failureAfterCall(*keepState, hr, info);
}

ComPtr<IDispatch> errorObjectOf(IDispatch* control) {
    Variant result;
    callPlain(control, member::kError, DISPATCH_PROPERTYGET, nullptr, 0, result.put());
    ComPtr<IDispatch> error = dispatchFrom(result.ref());
    if (!error) throw runtimeFailure(kErrObjectRequired);
    return error;
}

ComPtr<IDispatch> dispatchFrom(const VARIANT& value) {
    ComPtr<IDispatch> out;
    if (V_VT(&value) == VT_DISPATCH) {
        out = V_DISPATCH(&value);
    } else if (V_VT(&value) == VT_UNKNOWN && V_UNKNOWN(&value)) {
        V_UNKNOWN(&value)->QueryInterface(IID_PPV_ARGS(&out));
    }
    return out;
}

}  // namespace tessarin::win
