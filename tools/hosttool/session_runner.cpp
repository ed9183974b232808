#include "hosttool/session_runner.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "hostdriver/host_registry.h"
#include "hosttool/line_source.h"
#include "hosttool/script_watcher.h"
#include "hosttool/session_line.h"

namespace tessarin::hostdriver {

namespace {

constexpr DWORD kLookEveryMs = 250;

// The -e lines and the --script file's lines as they are now.
std::vector<std::wstring> scriptedLines(const HostOptions& options,
                                        const std::vector<std::wstring>& first) {
    std::vector<std::wstring> lines = options.lines;
    if (options.scriptFile.empty() || !readScriptFile(winePathOf(options.scriptFile), lines))
        return first;
    return lines;
}

// The run's tally with --strict: printed, and whether it failed.
bool closeRun(ToolSession& tool, const HostOptions& options, Reporter& report) {
    ToolSession::Tally tally = tool.endRun();
    if (options.strict) report.summary(tally.passed, tally.failed);
    return options.strict && tally.failed > 0;
}

}  // namespace

int runSession(ToolSession& tool, const HostOptions& options, Reporter& report,
               const std::wstring& pluginDir, const std::vector<std::wstring>& lines,
               bool started) {
    if (!started && !options.keepGoing && !options.watch) {
        closeRun(tool, options, report);
        tool.stop();
        return 1;
    }
    // The session file is watched with the scripts: a change of it runs the session again.
    std::wstring sessionFile = options.scriptFile.empty() ? L"" : winePathOf(options.scriptFile);
    std::optional<ScriptWatcher> watcher;
    if (options.watch) {
        std::vector<std::wstring> others;
        if (!sessionFile.empty()) others.push_back(sessionFile);
        watcher.emplace(pluginDir, others);
    }
    bool sessionChanged = false;
    auto look = [&] {
        if (!watcher) return;
        std::vector<std::wstring> changed = watcher->changes();
        if (changed.empty()) return;
        for (const std::wstring& file : changed) sessionChanged |= file == sessionFile;
        tool.reload(L"change", changed);
    };
    bool rerun = options.watch && !options.readsStdin();
    std::vector<std::wstring> current = lines;
    bool failed = false;
    while (true) {
        std::unique_ptr<LineSource> source;
        if (options.readsStdin()) {
            source = std::make_unique<StdinSource>();
        } else {
            source = std::make_unique<ListSource>(current);
        }
        bool quit = false;
        while (true) {
            if (source->interactive()) report.prompt();
            std::optional<std::wstring> line = source->next(look);
            if (!line) break;
            look();  // every line runs on the scripts as they are now
            if (!tool.run(parseSessionLine(*line))) {
                quit = true;
                break;
            }
        }
        failed = closeRun(tool, options, report);
        if (!rerun || quit) break;
        // A change of the session file during the run: run it again at once.
        if (!sessionChanged) {
            report.waiting();
            std::vector<std::wstring> changed;
            while ((changed = watcher->changes()).empty()) Sleep(kLookEveryMs);
            tool.reload(L"change", changed);
        }
        sessionChanged = false;
        current = scriptedLines(options, current);
    }
    tool.stop();
    if (failed) return 1;
    return tool.started() ? 0 : 1;
}

}  // namespace tessarin::hostdriver
