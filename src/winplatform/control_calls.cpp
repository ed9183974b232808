// Member calls into the control, and what a failing one turns into.
#include "winplatform/script_control.h"

#include <utility>

namespace tessarin::win {

ErrorObject errorObjectOf(const EngineState& state) {
    ErrorObject error;
    if (state.direct) {
        control::IScriptError* direct = nullptr;
        callPlainWith([&](EXCEPINFO& info) {
            return com::asDispatchException(state.direct->get_Error(&direct), &info);
        });
        error.direct = com::adopt(direct);
        error.dispatch = error.direct;
    } else {
        error.dispatch = errorObjectOf(state.control.Get());
    }
    if (!error.dispatch) throw runtimeFailure(kErrObjectRequired);
    return error;
}

Text ErrorObject::readText(DISPID id) const {
    if (!direct) {
        Variant value;
        callPlain(dispatch.Get(), id, DISPATCH_PROPERTYGET, nullptr, 0, value.put());
        return textOf(value.ref());
    }
    Bstr value;
    callPlainWith([&](EXCEPINFO& info) {
        HRESULT hr = id == member::kDescription ? direct->get_Description(value.put())
                     : id == member::kSource    ? direct->get_Source(value.put())
                                                : direct->get_Text(value.put());
        return com::asDispatchException(hr, &info);
    });
    return textOf(value.get());
}

std::int32_t ErrorObject::readNumber(DISPID id) const {
    if (!direct) {
        Variant value;
        callPlain(dispatch.Get(), id, DISPATCH_PROPERTYGET, nullptr, 0, value.put());
        return int32Of(value.ref());
    }
    LONG value = 0;
    callPlainWith([&](EXCEPINFO& info) {
        HRESULT hr = id == member::kNumber ? direct->get_Number(&value)
                     : id == member::kLine ? direct->get_Line(&value)
                                           : direct->get_Column(&value);
        return com::asDispatchException(hr, &info);
    });
    return value;
}

void ErrorObject::clear() const {
    if (direct) {
        callPlainWith(
            [&](EXCEPINFO& info) { return com::asDispatchException(direct->Clear(), &info); });
        return;
    }
    Variant ignored;
    callPlain(dispatch.Get(), member::kClear, DISPATCH_METHOD, nullptr, 0, ignored.put());
}

ErrorDetails currentErrorOf(const EngineState& state) noexcept {
    ErrorDetails details;
    try {
        ErrorObject error = errorObjectOf(state);
        details.number = errorNumberOf(error.readNumber(member::kNumber));
        details.description = error.readText(member::kDescription);
        details.source = error.readText(member::kSource);
    } catch (...) {
        return ErrorDetails{};
    }
    return details;
}

namespace {

// The number in the control's current error; 0 when there is none or it cannot be read.
std::int32_t currentNumberOf(const EngineState& state) noexcept {
    try {
        return errorNumberOf(errorObjectOf(state).readNumber(member::kNumber));
    } catch (...) {
        return 0;
    }
}

// Clears a left-over error; a control that cannot be reached keeps it.
void clearLeftOver(EngineState& state) noexcept {
    state.errorLeftOver = false;
    try {
        errorObjectOf(state).clear();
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
    callPlainWith([&](EXCEPINFO& info) {
        return invokeMember(target, id, flags, args, count, result, &info);
    });
}

void throwUnlessSucceeded(HRESULT hr, EXCEPINFO& info) {
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    if (FAILED(hr)) throw failureOf(hr, details);
}

void beforeCall(EngineState& state) noexcept {
    state.eventError = ErrorDetails{};
    if (state.errorLeftOver) clearLeftOver(state);
}

Failure failureAfterCall(EngineState& state, HRESULT hr, EXCEPINFO& info) {
    ErrorDetails details = detailsOf(hr, info);
    clearExcepInfo(info);
    ErrorDetails current = currentErrorOf(state);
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
        state.errorLeftOver = currentErrorOf(state).number != 0;
    }
    return failure;
}

void reportScriptErrorAfterCall(EngineState& state, HRESULT hr, const EXCEPINFO& info) noexcept {
    if (nothingRan(hr, info)) return;
    if (currentNumberOf(state) == 0) return;
    reportWithoutEvent(state);
    state.errorLeftOver = currentNumberOf(state) != 0;
}

void callControl(const EngineStatePtr& state, IDispatch* target, DISPID id, WORD flags,
                 VARIANT* args, UINT count, VARIANT* result) {
    callControlWith(state, target, [&](EXCEPINFO& info) {
        return invokeMember(target, id, flags, args, count, result, &info);
    });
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
