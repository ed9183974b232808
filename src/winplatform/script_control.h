// Inside the Script Control layer: the state an engine shares with its modules, and the calls
// that turn a failing member call into a Failure. control_calls.cpp makes every member call and
// decides what a failing one turns into; procedure_run.cpp runs a script procedure (Run) on
// top of it, with the argument strings an engine keeps from one run to the next.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/script_engine.h"
#include "wincom/dispatch_exception.h"
#include "winplatform/script_control_ids.h"
#include "winplatform/script_control_interfaces.h"
#include "winplatform/variant_util.h"

namespace tessarin::win {

using com::ComPtr;

// The strings of one run: the procedure name and the argument texts, and the argument array
// that refers to them. They are kept by the engine from one run to the next, so a run makes new
// strings only for texts that changed, and a pass makes its array once.
class RunTexts {
  public:
    RunTexts() = default;
    ~RunTexts();
    RunTexts(const RunTexts&) = delete;
    RunTexts& operator=(const RunTexts&) = delete;

    // Makes the strings hold these texts, keeping each one that already does. On failure
    // (std::bad_alloc) every string is still either an old or a new one.
    void assign(const Text& procedure, const ScriptArguments& arguments);

    BSTR procedure() const { return procedure_.get(); }
    // The string of one argument; an engine may replace it through this pointer.
    BSTR* argument(std::size_t i) { return arguments_[i].addressof(); }
    std::size_t count() const { return count_; }

    // The argument array of the run, kept from one run to the next: one dimension, lower
    // bound 0, possibly empty; every element refers to one argument string, or by value holds
    // a copy of it that the array owns.
    SAFEARRAY** array(bool byValue);
    // After the run: an array the callee replaced or left locked goes (ours, the one the run
    // was given).
    void afterRun(const SAFEARRAY* ours) noexcept;

    // Takes back into the caller's texts what the engine left in the strings.
    void copyBack(ScriptArguments& arguments) const;

  private:
    Bstr procedure_;
    std::vector<Bstr> arguments_;  // the first count_ are in use
    std::size_t count_ = 0;
    SAFEARRAY* array_ = nullptr;
};

// The object's own interface, or null where it has none.
template <class Interface>
ComPtr<Interface> ownInterfaceOf(IDispatch* object, const IID& iid) {
    Interface* direct = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&direct)))) return nullptr;
    return com::adopt(direct);
}

// What an engine and all of its modules share: the control itself, how arguments are passed to
// its language, and the error event connection.
struct EngineState {
    ComPtr<IDispatch> control;
    // The same control through its own interface; null where it has none (then every call
    // goes late-bound through the member ids).
    ComPtr<control::IScriptControl> direct;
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
    // The error as the Error event saw it, before the handler cleared it: the failing call
    // falls back on it when its own error information is empty. Kept from the event to the
    // end of the call, and dropped when the next call starts.
    ErrorDetails eventError;
    // Counts the plug-in's changes to the module collection (Add, Reset, Language). Nothing
    // else can add or remove a module: scripts never see the control. A module list made at
    // the current count is therefore still the collection's.
    std::uint64_t moduleChanges = 0;
    // The strings of the last run, kept for the next. A run takes them while it is under way,
    // so a nested run on the same engine makes its own.
    std::unique_ptr<RunTexts> spareTexts;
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

// The control's error object, fetched afresh, late-bound.
ComPtr<IDispatch> errorObjectOf(IDispatch* control);

// The control's error object, fetched afresh through the control's own interface where it has
// one, and read through the error object's own where that has one.
struct ErrorObject {
    ComPtr<IDispatch> dispatch;
    ComPtr<control::IScriptError> direct;  // null where the object has no such interface

    // kDescription, kSource or kText.
    Text readText(DISPID id) const;
    // kNumber, kLine or kColumn.
    std::int32_t readNumber(DISPID id) const;
    void clear() const;
};
ErrorObject errorObjectOf(const EngineState& state);

// The number, description and source of the control's current error; empty when it cannot be
// read.
ErrorDetails currentErrorOf(const EngineState& state) noexcept;

// The object a procedure runs in: the control or one of its modules, and the same object
// through its own interface where it has one (at most one of control and module is set).
struct RunTarget {
    IDispatch* dispatch = nullptr;
    control::IScriptControl* control = nullptr;
    control::IScriptModule* module = nullptr;
};

// Runs a procedure of the control or of one of its modules, as ProcedureRunner::runProcedure
// tells it: true when it ran; on failure the script error has been reported, and the Failure is
// built into *failure only when failure is given. A caller that gives failure may release the
// engine while a report lets the host call in: the run then takes counted references to the
// state and the target. One that gives none takes the dropped-failure path and keeps them
// alive itself until it returns. Through the target's own interface where it has one, late-bound
// otherwise; a failure takes the same form either way.
bool runScriptProcedure(const EngineStatePtr& engine, const RunTarget& target,
                        const Text& procedure, ScriptArguments& arguments,
                        std::optional<Failure>* failure) noexcept;
// The same, late-bound.
inline bool runScriptProcedure(const EngineStatePtr& engine, IDispatch* target,
                               const Text& procedure, ScriptArguments& arguments,
                               std::optional<Failure>* failure) noexcept {
    return runScriptProcedure(engine, RunTarget{target}, procedure, arguments, failure);
}

// The parts of callControl, for a caller that keeps the state and the target alive itself.
// Before the call: clears an error that an earlier call left over.
void beforeCall(EngineState& state) noexcept;
// After a failing call: the Failure to throw, with its details; a script error has been
// reported. Clears the EXCEPINFO.
Failure failureAfterCall(EngineState& state, HRESULT hr, EXCEPINFO& info);
// After a failing call whose failure nobody sees: only the report of a script error, and no
// Failure built. Where the call's own result shows that the control found no such member or
// procedure, no script ran and the error object is not read.
void reportScriptErrorAfterCall(EngineState& state, HRESULT hr, const EXCEPINFO& info) noexcept;

// callControl for any call that returns a dispatch result and fills the EXCEPINFO: a late-bound
// one, or a vtable call put into that form (com::asDispatchException).
template <class Call>
void callControlWith(const EngineStatePtr& state, IUnknown* target, Call&& call) {
    // Counted references for the length of the call: a report below may let the host re-enter
    // and release the engine.
    EngineStatePtr keepState = state;
    ComPtr<IUnknown> keepTarget = target;

    beforeCall(*keepState);
    EXCEPINFO info{};
    const HRESULT hr = call(info);
    if (SUCCEEDED(hr)) {
        clearExcepInfo(info);
        return;
    }
    throw failureAfterCall(*keepState, hr, info);
}

// callControlWith for a call through the target's own interface.
template <class Interface, class Call>
void callDirect(const EngineStatePtr& state, Interface* target, Call&& call) {
    callControlWith(state, target,
                    [&](EXCEPINFO& info) { return com::asDispatchException(call(target), &info); });
}

// Throws the failure of a failing dispatch result; clears the EXCEPINFO.
void throwUnlessSucceeded(HRESULT hr, EXCEPINFO& info);

// callPlain for any call in the form callControlWith takes.
template <class Call>
void callPlainWith(Call&& call) {
    EXCEPINFO info{};
    const HRESULT hr = call(info);
    throwUnlessSucceeded(hr, info);
}

// The Error event. connect never fails: when the control refuses the connection the handler is
// kept and called by callControl instead.
void connectErrorEvent(const EngineStatePtr& state, ScriptEngine::ErrorHandler handler);
void disconnectErrorEvent(EngineState& state) noexcept;

// A wrapper of a module or of the module collection; each asks its object for its own interface.
ScriptModulePtr makeModule(EngineStatePtr state, ComPtr<IDispatch> module);
ModuleCollectionPtr makeModuleCollection(EngineStatePtr state, ComPtr<IDispatch> collection);
ScriptErrorObjectPtr makeErrorObject(EngineStatePtr state);

// A dispatch pointer from a result variant (VT_DISPATCH, or VT_UNKNOWN that has one).
ComPtr<IDispatch> dispatchFrom(const VARIANT& value);

}  // namespace tessarin::win
