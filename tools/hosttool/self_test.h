// --self-test: the plug-in run against this machine's own Script Control and engines, in a
// temporary folder of its own and with HKEY_LOCAL_MACHINE redirected for the process (the
// host's PluginDir and the user's scripts are never touched). It checks what the plug-in
// relies on (one named check each), then compares the facts that the project's Windows double
// assumes with what this control does.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

#include "hostdriver/control_expectations.h"

namespace tessarin::hostdriver {

struct SelfTestCheck {
    std::wstring name;
    bool passed = false;
    std::wstring detail;  // what was seen, for a failed check
};

struct Assumption {
    std::wstring name;
    std::wstring expected;
    std::wstring seen;
    bool confirmed = false;
};

struct SelfTestReport {
    std::wstring machine;  // "Wine 8.0" or "Windows 10.0 build 19045"
    const ControlExpectations* expectations = nullptr;
    std::vector<SelfTestCheck> checks;
    std::vector<Assumption> assumptions;
    int failed() const;
};

// For tests: what stands between the tool and the plug-in object (the plug-in as created,
// in; what the tool calls, out).
using PluginWrapper = std::function<Microsoft::WRL::ComPtr<IDispatch>(IDispatch*)>;

// Runs every check on the calling thread, which must be in a single-threaded apartment.
SelfTestReport runSelfTestWith(const ControlExpectations& expected, const PluginWrapper& wrap = {});

// The checks of the plug-in (self_test_plugin.cpp) and the control's facts
// (self_test_control.cpp).
void checkPlugin(SelfTestReport& report, const PluginWrapper& wrap);
void checkControlFacts(SelfTestReport& report);

// Every line of the report, as printed.
std::vector<std::wstring> selfTestLines(const SelfTestReport& report);

// The tool's mode: the expectations of Windows or of Wine (by ntdll's wine_get_version), the
// report printed; exit status 0 when every check passed, else 1.
int runSelfTest();

}  // namespace tessarin::hostdriver
