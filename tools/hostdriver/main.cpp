// tessarin-host: loads the plug-in exactly as the host does and runs a session of host calls
// on it, typed, scripted or given on the command line, printing everything the host would see.
#include <windows.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "tessarin_version.h"

#include "hostdriver/box_watcher.h"
#include "hostdriver/console.h"
#include "hostdriver/host_environment.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hostdriver/line_source.h"
#include "hostdriver/options.h"
#include "hostdriver/reporter.h"
#include "hostdriver/script_watcher.h"
#include "hostdriver/session_line.h"
#include "hostdriver/tool_session.h"

using namespace tessarin::hostdriver;

namespace {

// The directory as the plug-in will get it: Wine's form of a unix path, made absolute, with
// no trailing separator (the plug-in appends "\vbscripts\" and the like itself).
std::wstring pluginDirOf(const std::wstring& given) {
    // The Wine form must come first, because GetFullPathNameW would resolve a leading "/" against
    // the current drive.
    std::wstring path = winePathOf(given);
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    // A length of the buffer's size or more means the path didn't fit and the buffer holds no
    // result; the path then stays as it was.
    if (length > 0 && length < MAX_PATH * 4) path.assign(full, length);
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool isDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // look like a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns 0 for a completed session, 1 when something fails at run time and 2 when the options
// can't be used. The checks that need no cleanup come first, then the windows, the plug-in, the
// registry and the line loop.
int session(const HostOptions& options, Reporter& report) {
    // Declared first so that it is destroyed last, after the tool session and the windows.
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

    // Both must exist before the plug-in runs: the hook covers this thread's boxes, and the window
    // receives its messages. Being declared before the tool session, they also outlive it.
    BoxWatcher boxes;
    HostWindow window;
    if (!boxes.installed() || !window.handle()) {
        report.error(L"cannot create windows (under Wine: is the null display driver set?)");
        return 1;
    }
    boxes.autoClose = !options.showBoxes;
    // The callbacks hold references to the reporter, which wmain owns and which outlives this
    // function's locals.
    boxes.onBox = [&](const BoxRecord& box) { report.box(box); };
    window.setNameAnswer = options.nameAnswer;
    window.onToast = [&](const ToastRecord& toast) { report.toast(toast); };
    window.onName = [&](const NameRecord& name) { report.name(name); };

    if (options.standInEngines) {
        LSTATUS status = addStandInEngines();
        if (status != ERROR_SUCCESS) {
            report.error(L"cannot register the stand-in engines: error " + std::to_wstring(status));
            return 1;
        }
        report.standInEngines();
    }
    report.engines(missingEngines());

    ToolSession tool(options, report);
    // The plug-in is created before HKEY_LOCAL_MACHINE may be redirected, but started only after
    // PluginDir has been written.
    HRESULT hr = tool.create();
    if (FAILED(hr)) {
        report.error(L"cannot create " + std::wstring(kPluginProgId) + L": " + hresultText(hr) +
                     L" (is Tessarin.dll registered? regsvr32 Tessarin.dll)");
        return 1;
    }

    // Never write the real host's settings: outside Wine the process gets a private
    // HKEY_LOCAL_MACHINE first, and without one nothing is written.
    std::wstring where = L"the Wine prefix's own HKEY_LOCAL_MACHINE";
    // Under Wine the prefix's own key is used unless the private registry was asked for; on
    // Windows the redirect is not optional.
    if (!wine || options.privateRegistry) {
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
    // Must follow the redirect above, since setPluginDir writes to whatever HKEY_LOCAL_MACHINE
    // means at this moment.
    LSTATUS status = setPluginDir(directory);
    if (status != ERROR_SUCCESS) {
        report.error(L"cannot set PluginDir: error " + std::to_wstring(status));
        return 1;
    }
    report.setup(directory, wine, where);

    if (!tool.start()) {
        // A failed start is still followed by stop, as at the normal end.
        tool.stop();
        return 1;
    }
    // Stays empty unless watching was asked for, in which case look returns at once and no script
    // is reloaded.
    std::optional<ScriptWatcher> watcher;
    if (options.watch) watcher.emplace(directory);
    auto look = [&] {
        if (!watcher) return;
        std::vector<std::wstring> changed = watcher->changes();
        // All the changes found in one look lead to a single reload.
        if (!changed.empty()) tool.reload(L"change", changed);
    };

    std::unique_ptr<LineSource> source;
    if (options.readsStdin()) {
        source = std::make_unique<StdinSource>();
    } else {
        source = std::make_unique<ListSource>(lines);
    }
    while (true) {
        if (source->interactive()) report.prompt();
        // The source is handed look so that it can also check for changed scripts while fetching a
        // line.
        std::optional<std::wstring> line = source->next(look);
        // The session ends when the source has no more lines or when run returns false for one.
        if (!line) break;
        look();  // every line runs on the scripts as they are now
        if (!tool.run(parseSessionLine(*line))) break;
    }
    tool.stop();
    // The exit code depends on whether the tool counts as started, not on the outcome of single
    // lines.
    return tool.started() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Recognised only as the sole argument, and answered before the options are parsed.
    if (argc == 2 && std::wcscmp(argv[1], L"--version") == 0) {
        printLine(L"tessarin-host " TESSARIN_VERSION_WTEXT);
        return 0;
    }
    HostOptions options;
    std::wstring error;
    // No reporter exists yet because its format depends on the options, so these errors are
    // printed as plain text.
    if (!parseOptions(argc, argv, options, error)) {
        printError(L"tessarin-host: " + error);
        printError(kUsage);
        return 2;
    }
    if (options.help) {
        printLine(kUsage);
        return 0;
    }
    Reporter report(options.json);
    int code = 1;
    // An exception is turned into exit code 1 here, so that report.end still runs and closes the
    // output with the code the process returns.
    try {
        code = session(options, report);
    } catch (...) {
        report.error(L"unexpected failure");
        code = 1;
    }
    report.end(code);
    return code;
}
