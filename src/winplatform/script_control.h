// Inside the Script Control layer: the member ids of the control and its objects, the state an
// engine shares with its modules, and the calls that turn a failing member call into a Failure.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <memory>

#include "platform/script_engine.h"
#include "winplatform/variant_util.h"

namespace tessarin::win {

using Microsoft::WRL::ComPtr;

namespace member {
// The control.
inline constexpr DISPID kLanguage = 0x5DC;
inline constexpr DISPID kAllowUI = 0x5E0;
inline constexpr DISPID kModules = 0x5E2;
inline constexpr DISPID kError = 0x5E3;
inline constexpr DISPID kAddObject = 0x9C4;
inline constexpr DISPID kReset = 0x9C5;
// The control and its modules.
inline constexpr DISPID kAddCode = 0x7D0;
inline constexpr DISPID kRun = 0x7D3;
// A module.
inline constexpr DISPID kModuleName = DISPID_VALUE;
// The module collection.
inline constexpr DISPID kItem = DISPID_VALUE;
inline constexpr DISPID kCount = 1;
inline constexpr DISPID kAdd = 2;
inline constexpr DISPID kNewEnum = DISPID_NEWENUM;
// The error object.
inline constexpr DISPID kNumber = 0xC9;
inline constexpr DISPID kSource = 0xCA;
inline constexpr DISPID kDescription = 0xCB;
inline constexpr DISPID kText = static_cast<DISPID>(0xFFFFFDFB);
inline constexpr DISPID kLine = 0xCE;
inline constexpr DISPID kColumn = static_cast<DISPID>(0xFFFFFDEF);
inline constexpr DISPID kClear = 0xD0;
// The control's event interface.
inline constexpr DISPID kErrorEvent = 0x0BB8;
}  // namespace member

// What an engine and all of its modules share: the control itself, how arguments are passed to
// its language, and the error event connection.
struct EngineState {
    ComPtr<IDispatch> control;
    // The JScript engine reads no by-reference strings, and its language has no by-reference
    // parameters: its arguments go by value.
    bool argumentsByValue = false;
    ScriptEngine::ErrorHandler handler;
    ComPtr<IConnectionPoint> eventPoint;  // set while the Error event is connected
    ComPtr<IDispatch> eventSink;
    DWORD eventCookie = 0;
    // A failing call left an error in the control's error object that nobody cleared. The
    // control keeps it across later calls, so it is cleared before the next call lest that
    // call's failure be taken for it and reported again.
    bool errorLeftOver = false;
};

using EngineStatePtr = std::shared_ptr<EngineState>;

// Calls a member of the control or of one of its objects. On failure it takes the failure's
// details (from the control's error object when the call brought none), reports the script
// error to the handler when the Error event is not connected, and throws the Failure.
void callControl(const EngineStatePtr& state, IDispatch* target, DISPID id, WORD flags,
                 VARIANT* args, UINT count, VARIANT* result);

// The same with no error object and no report: for the error object's own members.
void callPlain(IDispatch* target, DISPID id, WORD flags, VARIANT* args, UINT count,
               VARIANT* result);

// The control's error object, fetched afresh.
ComPtr<IDispatch> errorObjectOf(IDispatch* control);

// Runs a procedure of the control or of one of its modules.
void runProcedure(const EngineStatePtr& state, IDispatch* target, const Text& procedure,
                  ScriptArguments& arguments);

// The Error event. connect never fails: when the control refuses the connection the handler is
// kept and called by callControl instead.
void connectErrorEvent(const EngineStatePtr& state, ScriptEngine::ErrorHandler handler);
void disconnectErrorEvent(EngineState& state) noexcept;

ScriptModulePtr makeModule(EngineStatePtr state, ComPtr<IDispatch> module);
ModuleCollectionPtr makeModuleCollection(EngineStatePtr state, ComPtr<IDispatch> collection);
ScriptErrorObjectPtr makeErrorObject(EngineStatePtr state);

// A dispatch pointer from a result variant (VT_DISPATCH, or VT_UNKNOWN that has one).
ComPtr<IDispatch> dispatchFrom(const VARIANT& value);

}  // namespace tessarin::win
