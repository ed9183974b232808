// The doctor's checks of the machine: Windows, the process, the Script Control and the engines.
#include <windows.h>

#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hosttool/doctor_checks.h"
#include "hosttool/script_check.h"
#include "platform/plugin_settings.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::hostdriver {

namespace {

// Windows 11 24H2 and later: VBScript is an optional feature.
bool vbscriptOptional() {
    // Windows 11 still reports major version 10, so the build number has to decide: 10.0.22631
    // gives false, 10.0.26100 gives true.
    OSVERSIONINFOW info = windowsVersion();
    return info.dwMajorVersion >= 10 && info.dwBuildNumber >= 26100;
}

// Picks the advice by comparing the language's member pointer, not its slot number, so reordering
// the slots does not mix up the texts. A language without a branch here gets an empty text, and a
// new one needs its own branch to give any advice.
const wchar_t* howToGet(ScriptSlot slot) {
    const auto member = languageOf(slot).member;
    if (member == &ScriptEngineMembers::myPlugVbs)
        return vbscriptOptional()
                   ? L"VBScript is an optional Windows feature on this Windows: turn it on "
                     L"in Settings > System > Optional features > Add a feature > VBSCRIPT"
                   : L"VBScript is part of Windows: repair Windows (sfc /scannow as "
                     L"administrator)";
    if (member == &ScriptEngineMembers::myPlugJs)
        return L"JScript is part of Windows: repair Windows (sfc /scannow as administrator)";
    if (member == &ScriptEngineMembers::myPlugPs)
        return L"PerlScript came only with old 32-bit ActivePerl releases and may not be "
               L"obtainable today";
    if (member == &ScriptEngineMembers::myPlugPy)
        return L"install a 32-bit Python with pywin32, then run "
               L"\"python -m pywin32_postinstall -install\" as administrator";
    return L"";
}

}  // namespace

void checkSystem(DoctorReport& report, DoctorFacts& facts) {
    std::wstring bits = sixtyFourBitWindows() ? L"64-bit" : L"32-bit";
    facts.wine = runningUnderWine();
    report.ok(
        L"system", L"Windows",
        (facts.wine ? wineVersionText() + L", as " : L"") + windowsVersionText() + L", " + bits);
    // The pointer size tells how this tool was built, not which Windows it runs on. The problem
    // leaves stopsStartUp at false because it concerns what the tool can see, not the plug-in's
    // own start.
    if (sizeof(void*) == 4) {
        report.ok(L"system", L"process", L"32-bit, as the messenger");
    } else {
        report.problem(L"system", L"process",
                       L"this tool runs as a 64-bit program: it cannot see what the 32-bit "
                       L"messenger sees",
                       L"use the 32-bit tessarin-host.exe from the Tessarin zip");
    }
    report.ok(L"system", L"ANSI code page",
              std::to_wstring(GetACP()) + L" (script files are read in this code page)");
}

// Looks the class up in the 32-bit registry view, where a 32-bit program finds it, whatever the
// bitness of this tool. Each failure passes true for stopsStartUp, so worst() puts it ahead of
// problems that do not stop the start-up.
void checkControl(DoctorReport& report, DoctorFacts& facts) {
    std::wstring id = guidText(win::kScriptControl);
    ServerFile server = serverOf(id, KEY_WOW64_32KEY);
    // While this is false, checkScripts() compiles no file, though it still reports the unreadable
    // ones.
    facts.controlRegistered = server.registered && server.exists;
    const wchar_t* action =
        L"the Script Control (msscript.ocx) is part of Windows: register it as administrator "
        L"with \"regsvr32 %SystemRoot%\\SysWOW64\\msscript.ocx\" (on 32-bit Windows "
        L"System32)";
    // The tests go from the registration to the file to its bitness, since each one makes sense
    // only when the one before it has passed. The first that fails gives the single entry for the
    // control.
    if (!server.registered) {
        report.problem(L"control", L"Script Control",
                       L"the class " + id + L" is not registered in the 32-bit view", action, true);
    } else if (!server.exists) {
        report.problem(L"control", L"Script Control",
                       L"registered, but its file \"" + server.path + L"\" is missing", action,
                       true);
    } else if (!server.thirtyTwoBit) {
        report.problem(L"control", L"Script Control",
                       L"\"" + server.path +
                           L"\" is not a 32-bit file: the 32-bit messenger "
                           L"cannot load it",
                       action, true);
    } else {
        report.ok(L"control", L"Script Control",
                  server.path + (server.version.empty() ? L"" : L", version " + server.version));
    }
}

// Reports one entry per language and leaves the slots without a usable engine in
// facts.missingEngines for checkScripts(). An engine is usable when its ProgID leads to a class,
// the class has a server, and the server's file exists and is 32-bit.
void checkEngines(DoctorReport& report, DoctorFacts& facts) {
    // Read as the plug-in reads it at start-up.
    const EngineStartSetting setting = readStartSetting();
    facts.startWithInstalledEngines = setting.startWithInstalledEngines;
    report.ok(L"setting", L"missing engines", wide(describeEngineStartSetting(setting)));
    for (ScriptSlot slot = 0; slot < kLanguageCount; ++slot) {
        const ScriptLanguage& language = languageOf(slot);
        const std::wstring progId = progIdOf(slot);
        std::wstring name = wide(language.name) + L" engine";
        auto id = classOfProgId(progId, KEY_WOW64_32KEY);
        // Without a class the server stays default-made; the test below asks for the id first, so
        // nothing is concluded from those empty fields.
        ServerFile server = id ? serverOf(*id, KEY_WOW64_32KEY) : ServerFile{};
        if (id && server.registered && server.exists && server.thirtyTwoBit) {
            std::wstring detail = progId + L" = " + *id + L", " + server.path + L" (32-bit view)";
            const bool perl = language.member == &ScriptEngineMembers::myPlugPs;
            const bool python = language.member == &ScriptEngineMembers::myPlugPy;
            if (facts.wine && (perl || python) &&
                standInEngineRegistered(perl ? StandInEngine::PerlScript : StandInEngine::Python))
                detail += L"; the tool's stand-in: the " +
                          nameOf(perl ? &ScriptEngineMembers::myPlugJs
                                      : &ScriptEngineMembers::myPlugVbs) +
                          L" engine";
            report.ok(L"engine", name, detail);
            continue;
        }
        // Recorded before the severity is chosen, so the language's files are skipped by
        // checkScripts() whether this ends as ok, warning or problem.
        facts.missingEngines.push_back(slot);
        // The order matters: the later branches use the id or the server path, so the missing id
        // has to be caught first. The last branch is left for a file that exists but is not
        // 32-bit.
        std::wstring detail =
            !id                  ? L"the ProgID \"" + progId + L"\" is not registered (32-bit view)"
            : !server.registered ? L"\"" + progId + L"\" names the class " + *id +
                                       L", which has no server in the 32-bit view"
            : !server.exists ? L"its server file \"" + server.path + L"\" is missing"
                             : L"its server file \"" + server.path +
                                   L"\" is not 32-bit: the engine must be a 32-bit one";
        // An unknown plug-in folder counts as 0 files.
        size_t files = facts.pluginDir.empty() ? 0 : listFolder(facts.pluginDir, slot).size();
        // The setting decides how much a missing engine matters. When it is on, 0 files give an ok
        // entry, while 3 files give a warning that those 3 will not be loaded. When it is off, the
        // missing engine is a problem that stops the start-up, even if no script uses it.
        if (setting.startWithInstalledEngines) {
            if (files == 0) {
                report.ok(L"engine", name, detail + L"; left out, and no script needs it");
            } else {
                // howToGet() returns a plain pointer, and a literal cannot be added to that, hence
                // the std::wstring around it.
                report.warning(L"engine", name,
                               detail + L"; " + std::to_wstring(files) + L" file(s) in " +
                                   wide(language.prefix) + L" will not be loaded",
                               std::wstring(howToGet(slot)) + L", or remove those files");
            }
        } else {
            report.problem(L"engine", name, detail,
                           std::wstring(howToGet(slot)) +
                               L"; or let Tessarin start without it: set the DWORD "
                               L"StartWithInstalledEngines to 1 under "
                               L"HKEY_CURRENT_USER\\Software\\Tessarin (the setup offers this)",
                           true);
        }
    }
}

}  // namespace tessarin::hostdriver
