// tessarin-host: loads the plug-in exactly as the host does and runs a session of host calls
// on it, typed, scripted or given on the command line, printing everything the host would see.
#include <windows.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "tessarin_version.h"

#include "hostdriver/box_watcher.h"
#include "hosttool/check_mode.h"
#include "hosttool/console.h"
#include "hosttool/doctor.h"
#include "hosttool/self_test.h"
#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hosttool/line_source.h"
#include "hosttool/options.h"
#include "hosttool/reporter.h"
#include "hosttool/script_files.h"
#include "hosttool/session_runner.h"
#include "hosttool/tool_session.h"

using namespace tessarin;
using namespace tessarin::hostdriver;

namespace {

// The directory as the plug-in will get it: Wine's form of a unix path, made absolute, with
// no trailing separator (the plug-in appends each language's folder itself).
std::wstring pluginDirOf(const std::wstring& given) {
    std::wstring path = winePathOf(given);
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    if (length > 0 && length < MAX_PATH * 4) path.assign(full, length);
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool isDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int session(const HostOptions& options, Reporter& report) {
    ComApartment apartment;
    if (FAILED(apartment.result())) {
        report.error(L"CoInitializeEx failed: " + hresultText(apartment.result()));
        return 1;
    }
    bool wine = runningUnderWine();
    if (options.standInEngines && !wine) {
        report.error(
            L"--stand-in-engines works only under Wine: on Windows it would change "
            L"the machine's own engine registrations; install the PerlScript and "
            L"Python engines instead");
        return 2;
    }
    std::wstring directory = pluginDirOf(options.pluginDir);
    if (!isDirectory(directory)) {
        report.error(L"the plug-in directory \"" + directory + L"\" does not exist");
        return 2;
    }
    std::vector<std::wstring> lines = options.lines;
    if (!options.scriptFile.empty() && !readScriptFile(winePathOf(options.scriptFile), lines)) {
        report.error(L"cannot read the script file \"" + options.scriptFile + L"\"");
        return 2;
    }

    BoxWatcher boxes;
    HostWindow window;
    if (!boxes.installed() || !window.handle()) {
        report.error(L"cannot create windows (under Wine: is the null display driver set?)");
        return 1;
    }
    boxes.autoClose = !options.showBoxes;
    window.setNameAnswer = options.nameAnswer;

    if (options.standInEngines) {
        LSTATUS status = addStandInEngines();
        if (status != ERROR_SUCCESS) {
            report.error(L"cannot register the stand-in engines: error " + std::to_wstring(status));
            return 1;
        }
        report.standInEngines();
    }
    // The plug-in's setting as this machine holds it, read before HKEY_LOCAL_MACHINE may be
    // redirected. A value under HKEY_CURRENT_USER, which the plug-in reads as it is, wins over
    // the option as it wins over the machine's value.
    const EngineStartSetting setting = readStartSetting();
    const bool installedOnly =
        setting.place == SettingPlace::CurrentUser
            ? setting.startWithInstalledEngines
            : options.startWithInstalledEngines || setting.startWithInstalledEngines;
    const bool control = scriptControlAvailable();
    // The control first: without it no engine is reached at all.
    if (!control) {
        report.error(
            L"the Script Control (msscript.ocx, MSScriptControl.ScriptControl) is not "
            L"registered: the plug-in runs every script through it; install it or register it "
            L"with regsvr32 msscript.ocx");
    } else {
        report.engines(missingEngines(), installedOnly);
    }
    if (options.check) return runCheck(directory, report);

    ToolSession tool(options, report, directory);
    boxes.onBox = [&](const BoxRecord& box) { tool.box(box); };
    window.onToast = [&](const ToastRecord& toast) { tool.toast(toast); };
    window.onName = [&](const NameRecord& name) { tool.name(name); };
    HRESULT hr = tool.create();
    if (FAILED(hr)) {
        report.error(L"cannot create " + std::wstring(kPluginProgId) + L": " + hresultText(hr) +
                     L" (is Tessarin.dll registered? regsvr32 Tessarin.dll)");
        return 1;
    }

    // Never write the real host's settings: outside Wine the process gets a private
    // HKEY_LOCAL_MACHINE first, and without one nothing is written.
    std::wstring where = L"the Wine prefix's own HKEY_LOCAL_MACHINE";
    // The option is given to the plug-in as the setting, in the private key.
    const bool redirect = !wine || options.privateRegistry || options.startWithInstalledEngines;
    if (redirect) {
        LSTATUS status = redirectMachineKey();
        if (status != ERROR_SUCCESS) {
            report.error(
                L"refusing to write the host's PluginDir: HKEY_LOCAL_MACHINE could not "
                L"be redirected to HKEY_CURRENT_USER\\" +
                std::wstring(kPrivateMachineKey) + L" (error " + std::to_wstring(status) +
                L"), and the real host's settings are left "
                L"alone");
            return 1;
        }
        where = L"redirected to HKEY_CURRENT_USER\\" + std::wstring(kPrivateMachineKey);
    }
    LSTATUS status = setPluginDir(directory);
    if (status != ERROR_SUCCESS) {
        report.error(L"cannot set PluginDir: error " + std::to_wstring(status));
        return 1;
    }
    // The private key holds what this run chose, never a value left from an earlier one.
    if (redirect) status = setMachineStartSetting(installedOnly);
    if (status != ERROR_SUCCESS) {
        report.error(L"cannot set StartWithInstalledEngines: error " + std::to_wstring(status));
        return 1;
    }
    report.setup(directory, wine, where);
    if (options.startWithInstalledEngines && !installedOnly)
        report.warning(
            L"--start-with-installed-engines has no effect: the value under "
            L"HKEY_CURRENT_USER\\Software\\Tessarin wins, and it is not 1 (" +
            wide(describeEngineStartSetting(setting)) + L")");
    report.languages(control, installedOnly,
                     options.startWithInstalledEngines && installedOnly
                         ? L"--start-with-installed-engines"
                         : wide(describeEngineStartSetting(setting)));

    bool started = tool.start();
    return runSession(tool, options, report, directory, lines, started);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"--version") == 0) {
        printLine(L"tessarin-host " TESSARIN_VERSION_WTEXT);
        return 0;
    }
    HostOptions options;
    std::wstring error;
    if (!parseOptions(argc, argv, options, error)) {
        printError(L"tessarin-host: " + error);
        printError(usageText());
        return 2;
    }
    if (options.help) {
        printLine(usageText());
        return 0;
    }
    if (options.doctor) return runDoctor(options.pluginDir, options.json);
    if (options.selfTest) return runSelfTest();
    Reporter report(options.json);
    int code = 1;
    try {
        code = session(options, report);
    } catch (...) {
        report.error(L"unexpected failure");
        code = 1;
    }
    report.end(code);
    return code;
}
