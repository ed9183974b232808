/*
 * Drives one plug-in through a session: start initializes it and publishes what it offers, run
 * turns one parsed input line into at most one action, and stop uninitializes it. Before loading
 * and before the named script calls, notes_ is told what is about to happen, so that a message box
 * handed to box gets a note that fits the moment. Results go to the reporter. What run returns
 * tells the caller whether the session goes on, not whether the call succeeded.
 */
#include "hostdriver/tool_session.h"

#include "hostdriver/host_environment.h"
#include "hostdriver/script_files.h"

namespace tessarin::hostdriver {

ToolSession::ToolSession(const HostOptions& options, Reporter& reporter, std::wstring pluginDir)
    : report_(reporter),
      pluginDir_(std::move(pluginDir)),
      signinName_(options.signinName),
      messenger_(StandInObject::messenger(options.signinName, options.friendlyName)),
      conversation_(StandInObject::conversationWindow()) {}

bool ToolSession::start() {
    // What each file gives compiled on its own tells which file a report during loading is
    // about.
    std::vector<ScriptFile> files = listScriptFiles(pluginDir_);
    readContents(files);
    std::vector<CheckResult> checks;
    for (const ScriptFile& file : files) {
        // A file that is not loaded gets an empty result instead of being skipped, so that
        // checks[i] still describes files[i]: BoxNotes looks both up with the same index.
        checks.push_back(file.loaded ? checkScript(file.slot, file.bytes) : CheckResult{});
    }
    notes_.beginLoading(std::move(files), std::move(checks), missingEngines());
    CallResult init = plugin_.Initialize(3, signinName_, messenger_.Get());
    // From here on a script error is no longer compared with the load checks. The files stay in
    // notes_, because reports from later calls are matched against their text.
    notes_.endLoading();
    report_.initialize(init);
    // A successful call is not enough: the result has to be a VT_BOOL holding -1. An empty result,
    // or a VT_I4 holding 1, counts as a failed start.
    started_ = init.ok() && init.result.isTrue();
    if (!started_) {
        // noteFor sets the failed file when a start-up failure box follows a script error whose
        // file was found. Otherwise the name is empty and the message leaves the place out.
        std::wstring where = notes_.failedFile().empty()
                                 ? std::wstring()
                                 : L", stopped while loading " + notes_.failedFile();
        report_.error(L"the plug-in failed to start: Initialize returned " +
                      (init.ok() ? init.result.describe() : hresultText(init.hr)) + where +
                      L" (the message box above says why)");
        return false;
    }
    publish();
    return true;
}

void ToolSession::box(const BoxRecord& box) {
    report_.box(box, notes_.noteFor(box));
}

void ToolSession::publish() {
    std::wstring name;
    long commands = 0;
    long tags = 0;
    // With the procedure named, an error report during the call can be narrowed to the files that
    // define it. The name is cleared right after, so it cannot mislead a later report.
    notes_.beginCall(L"GetPublishInfo");
    CallResult info = plugin_.GetPublishInfo(name, commands, tags);
    notes_.beginCall(L"");
    report_.published(info, name, commands, tags);
    if (!info.ok()) return;
    for (long i = 1; i < commands; ++i) {
        std::wstring entry, value, help;
        CallResult call = plugin_.GetPublishCommandInfo(i, entry, value, help);
        report_.commandEntry(i, call, entry, value, help);
    }
    for (long i = 1; i < tags; ++i) {
        std::wstring entry, value;
        CallResult call = plugin_.GetPublishTagInfo(i, entry, value);
        report_.tagEntry(i, call, entry, value);
    }
}

bool ToolSession::reload(const std::wstring& reason, const std::vector<std::wstring>& files) {
    report_.reload(reason, files);
    stop();
    return start();
}

void ToolSession::stop() {
    report_.uninitialize(plugin_.Uninitialize());
}

bool ToolSession::run(const SessionLine& line) {
    std::wstring text;
    switch (line.kind) {
        case SessionLine::Kind::Nothing:
            return true;
        case SessionLine::Kind::Command: {
            report_.calling(L"ParseCommand", {line.first, line.second});
            notes_.beginCall(L"ParseCommand");
            CallResult call =
                plugin_.ParseCommand(line.first, line.second, conversation_.Get(), text);
            report_.call(L"ParseCommand", {line.first, line.second}, call, text);
            return true;
        }
        case SessionLine::Kind::Tag: {
            report_.calling(L"ParseTag", {line.first});
            notes_.beginCall(L"ParseTag");
            CallResult call = plugin_.ParseTag(line.first, conversation_.Get(), text);
            report_.call(L"ParseTag", {line.first}, call, text);
            return true;
        }
        case SessionLine::Kind::Notify: {
            report_.calling(L"ReceiveNotify", {line.first, line.second, line.third});
            notes_.beginCall(L"ReceiveNotify");
            CallResult call = plugin_.ReceiveNotify(line.first, line.second, line.third,
                                                    conversation_.Get(), text);
            report_.call(L"ReceiveNotify", {line.first, line.second, line.third}, call, text);
            return true;
        }
        case SessionLine::Kind::Publish:
            publish();
            return true;
        case SessionLine::Kind::Reload:
            // The result is dropped on purpose of the loop: start has already reported a failure,
            // and the session stays open for another reload.
            reload(L"reload", {});
            return true;
        case SessionLine::Kind::Help:
            report_.help(kUsage);
            return true;
        case SessionLine::Kind::Bad:
            report_.error(line.first);
            return true;
        case SessionLine::Kind::Quit:
            return false;
    }
    return true;
}

}  // namespace tessarin::hostdriver
