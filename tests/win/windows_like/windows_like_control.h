// A Script Control that behaves as the control does on Windows, for the end-to-end tests: it
// wraps Wine's own control (created from msscript.ocx's class object directly) and adds what
// Wine's lacks. It offers the Error event through its connection point and raises it inside
// the failing call, before the call returns, for a failing AddCode, ExecuteStatement, Eval or
// Run of the control or of one of its modules; the failing call then returns DISP_E_EXCEPTION
// with an EXCEPINFO filled from the error (number, description, source), as a type-library
// dispatch fills it from the error information; and its error object gives a script error's
// number 0x800Axxxx as xxxx.
//
// Installed, it takes the Script Control's place in this test process: its class object is
// registered for the Script Control's class, so every CoCreateInstance of the control in the
// process, the plug-in's included, makes one. The registry is not touched.
#pragma once

#include <windows.h>

namespace tessarin::e2e::windowslike {

// Registers the class object on the calling thread's apartment; S_OK when installed. The
// apartment must stay initialised for as long as the control is wanted.
HRESULT install();
void uninstall();
bool installed();

// One control of each kind, made directly whether or not the Windows-like one is installed:
// Wine's own, and a Windows-like one around a fresh one of Wine's.
HRESULT createWineControl(IDispatch** out);
HRESULT createWindowsLikeControl(IDispatch** out);

// A script error's number as Windows' control shows it: 0x800Axxxx as xxxx, others unchanged.
long shownNumber(long number);

// What the installed controls did so far in this process.
struct Counters {
    int eventsRaised = 0;  // Error events delivered to at least one sink
    int eventDepth = 0;    // > 0 while an Error event is being delivered
    int coresAlive = 0;    // controls of which some object (a module, say) is still alive
};
const Counters& counters();

// While one lives, failing calls leave the caller's EXCEPINFO empty (the event is still
// raised): for tests that must not depend on the call's own error information.
class EmptyExcepInfo {
  public:
    EmptyExcepInfo();
    ~EmptyExcepInfo();
    EmptyExcepInfo(const EmptyExcepInfo&) = delete;
    EmptyExcepInfo& operator=(const EmptyExcepInfo&) = delete;
};

}  // namespace tessarin::e2e::windowslike
