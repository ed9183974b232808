/*
 * Runs the checks one after the other on a shared report and a shared set of facts, then sums them
 * up in one sentence. The order matters: checkRegistration, for one, needs the plug-in folder that
 * checkPluginDir stores in the facts.
 */
#include "hosttool/doctor.h"

#include "hostdriver/plugin_driver.h"
#include "hosttool/doctor_checks.h"

namespace tessarin::hostdriver {

namespace {

std::wstring counted(int count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::wstring verdictOf(const DoctorReport& report, const DoctorFacts& facts) {
    const DoctorCheck* worst = report.worst();
    if (worst && worst->stopsStartUp) {
        std::wstring because = L" because of the " + worst->name + L": " + worst->detail +
                               L"; what to do: " + worst->action;
        // With a broken registration the plug-in is not loaded, so it could not show an error box
        // of its own; the other areas that stop a start-up do lead to that box.
        if (worst->area == L"registration")
            return L"The messenger cannot load Tessarin at all" + because;
        return L"Tessarin will show \"Error: ...\" at start-up" + because;
    }
    std::wstring loads = L"Tessarin will start and load " +
                         counted(facts.scriptsLoaded, L"script", L"scripts") + L" in " +
                         counted(facts.languagesLoaded, L"language", L"languages");
    if (worst)
        return loads + L", but " + worst->name + L": " + worst->detail + L"; what to do: " +
               worst->action;
    for (const DoctorCheck& check : report.checks()) {
        if (check.status == CheckStatus::Warning) return loads + L" (see the warnings above)";
    }
    return loads;
}

}  // namespace

int runDoctor(const std::wstring& pluginDir, bool json) {
    // Declared first and so destroyed last, after the checks and the printing are done.
    ComApartment apartment;
    DoctorReport report;
    DoctorFacts facts;
    facts.givenPluginDir = pluginDir;
    checkSystem(report, facts);
    checkControl(report, facts);
    checkPluginDir(report, facts);
    checkEngines(report, facts);
    checkRegistration(report, facts);
    checkScripts(report, facts);
    return report.print(json, verdictOf(report, facts));
}

}  // namespace tessarin::hostdriver
