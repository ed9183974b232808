// The doctor's checks, in the order it runs them. Each adds its lines to the report and what
// later checks and the verdict need to the facts. None of them writes anything.
#pragma once

#include <string>
#include <vector>

#include "hosttool/doctor_report.h"
#include "hosttool/machine_facts.h"
#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

struct DoctorFacts {
    bool wine = false;
    std::wstring givenPluginDir;  // --plugin-dir, else empty: the host's value
    bool controlRegistered = false;
    bool startWithInstalledEngines = false;
    std::vector<ScriptSlot> missingEngines;
    std::wstring pluginDir;  // the folder the plug-in will use; empty when there is none
    int scriptsLoaded = 0;
    int languagesLoaded = 0;
};

// Windows version and bitness, the process's bitness, the ANSI code page.
void checkSystem(DoctorReport& report, DoctorFacts& facts);
// The Script Control's class, server file and version in the 32-bit view.
void checkControl(DoctorReport& report, DoctorFacts& facts);
// The StartWithInstalledEngines setting, then each of the four engines.
void checkEngines(DoctorReport& report, DoctorFacts& facts);
// The host's PluginDir in both views, the folder and its four language folders.
void checkPluginDir(DoctorReport& report, DoctorFacts& facts);
// Tessarin's class, ProgID and type library, the DLL they name and its version.
void checkRegistration(DoctorReport& report, const DoctorFacts& facts);
// The script files: ignored, unreadable, and each one compiled on its own.
void checkScripts(DoctorReport& report, DoctorFacts& facts);

}  // namespace tessarin::hostdriver
