/*
 * Runs the self-test and turns its report into printed lines and an exit status. runSelfTest
 * enters a COM apartment, picks the Wine or Windows expectations and hands them to
 * runSelfTestWith, which lets the plug-in checks and then the control's facts fill one shared
 * report. selfTestLines formats that report. Only failed checks affect the exit status; an
 * assumption that differs is printed but not counted.
 */
#include "hosttool/self_test.h"

#include <algorithm>

#include "hostdriver/host_environment.h"
#include "hostdriver/plugin_driver.h"
#include "hosttool/console.h"
#include "hosttool/machine_facts.h"

namespace tessarin::hostdriver {

namespace {

// An empty Wine version text means the process is not running under Wine.
std::wstring machineName() {
    std::wstring wine = wineVersionText();
    return wine.empty() ? windowsVersionText() : wine;
}

}  // namespace

int SelfTestReport::failed() const {
    return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                          [](const SelfTestCheck& c) { return !c.passed; }));
}

SelfTestReport runSelfTestWith(const ControlExpectations& expected, const PluginWrapper& wrap) {
    SelfTestReport report;
    report.machine = machineName();
    // Set before the checks because checkControlFacts dereferences it. The report keeps only the
    // pointer, so the expectations must outlive the report.
    report.expectations = &expected;
    checkPlugin(report, wrap);
    checkControlFacts(report);
    return report;
}

std::vector<std::wstring> selfTestLines(const SelfTestReport& report) {
    std::vector<std::wstring> lines;
    lines.push_back(L"Tessarin self-test on " + report.machine + L", against the expectations of " +
                    report.expectations->name + L"'s Script Control");
    for (const SelfTestCheck& check : report.checks) {
        // A failed check with a detail reads "FAILED   name: detail"; a passed one shows its name
        // alone, even if it has a detail.
        lines.push_back(std::wstring(check.passed ? L"passed   " : L"FAILED   ") + check.name +
                        (check.passed || check.detail.empty() ? L"" : L": " + check.detail));
    }
    int failed = report.failed();
    lines.push_back(std::to_wstring(report.checks.size() - failed) + L" passed, " +
                    std::to_wstring(failed) + L" failed");
    lines.push_back(L"");
    lines.push_back(std::wstring(L"What the project's tests assume of ") +
                    report.expectations->name + L"'s Script Control:");
    for (const Assumption& assumption : report.assumptions) {
        lines.push_back(assumption.name + L": " +
                        (assumption.confirmed ? L"confirmed (" + assumption.seen + L")"
                                              : L"differs: saw " + assumption.seen +
                                                    L", expected " + assumption.expected));
    }
    lines.push_back(
        L"Please report any line above that reads \"differs\": see \"Reporting a "
        L"problem\" in Tessarin's README.");
    return lines;
}

int runSelfTest() {
    // Declared before the report, so the apartment is left only after the report is destroyed.
    ComApartment apartment;
    if (FAILED(apartment.result())) {
        printError(L"tessarin-host: CoInitializeEx failed: " + hresultText(apartment.result()));
        return 1;
    }
    SelfTestReport report = runSelfTestWith(runningUnderWine() ? kWineControl : kWindowsControl);
    for (const std::wstring& line : selfTestLines(report)) printLine(line);
    return report.failed() == 0 ? 0 : 1;
}

}  // namespace tessarin::hostdriver
