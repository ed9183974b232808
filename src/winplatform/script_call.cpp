// Member calls into the control, and what a failing one turns into.
#include "winplatform/script_control.h"

#include <utility>

namespace tessarin::win {

namespace {

// The control's current error; empty when it cannot be read.
ErrorDetails currentErrorOf(IDispatch* control) noexcept {
    ErrorDetails details;
    try {
        ComPtr<IDispatch> error = errorObjectOf(control);
        Variant number, description, source;
        callPlain(error.Get(), member::kNumber, DISPATCH_PROPERTYGET, nullptr, 0, number.get());
        callPlain(error.Get(), member::kDescription, DISPATCH_PROPERTYGET, nullptr, 0,
                  description.get());
        callPlain(error.Get(), member::kSource, DISPATCH_PROPERTYGET, nullptr, 0, source.get());
        details.number = errorNumberOf(int32Of(number.ref()));
        details.description = textOf(description.ref());
        details.source = textOf(source.ref());
    } catch (...) {
        return ErrorDetails{};
    }
    return details;
}

// Clears a left-over error; a control that cannot be reached keeps it.
void clearLeftOver(EngineState& state, IDispatch* control) noexcept {
    state.errorLeftOver = false;
    try {
        ComPtr<IDispatch> error = errorObjectOf(control);
        Variant ignored;
        callPlain(error.Get(), member::kClear, DISPATCH_METHOD, nullptr, 0, ignored.get());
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

}  // namespace

void callPlain(IDispatch* target, DISPID id, WORD flags, VARIANT* args, UINT count,
               VARIANT* result) {
    EXCEPINFO info{};
    HRESULT hr = invokeMember(target, id, flags, args, count, result, &info);
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    if (FAILED(hr)) throw failureOf(hr, details);
}

void callControl(const EngineStatePtr& state, IDispatch* target, DISPID id, WORD flags,
                 VARIANT* args, UINT count, VARIANT* result) {
    // Counted references for the length of the call: a report below may let the host re-enter
    // and release the engine.
    EngineStatePtr keepState = state;
    ComPtr<IDispatch> keepTarget = target;
    ComPtr<IDispatch> control = keepState->control;

    if (keepState->errorLeftOver) clearLeftOver(*keepState, control.Get());

    EXCEPINFO info{};
    HRESULT hr = invokeMember(target, id, flags, args, count, result, &info);
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    if (SUCCEEDED(hr)) return;

    ErrorDetails current = currentErrorOf(control.Get());
    if (details.description.empty() && details.source.empty() && !current.empty()) {
        if (current.number != 0) details.number = current.number;
        details.description = std::move(current.description);
        details.source = std::move(current.source);
    }
    Failure failure = failureOf(hr, details);
    if (current.number != 0) {
        reportWithoutEvent(*keepState);
        keepState->errorLeftOver = currentErrorOf(control.Get()).number != 0;
    }
    throw failure;
}

ComPtr<IDispatch> errorObjectOf(IDispatch* control) {
    Variant result;
    callPlain(control, member::kError, DISPATCH_PROPERTYGET, nullptr, 0, result.get());
    ComPtr<IDispatch> error = dispatchFrom(result.ref());
    if (!error) throw Failure(kErrObjectRequired, u"Object required");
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
