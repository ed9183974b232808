#include "hosttool/tool_session.h"

#include "hostdriver/host_environment.h"
#include "hosttool/load_warnings.h"
#include "hosttool/script_files.h"
#include "hosttool/source_place.h"

namespace tessarin::hostdriver {

ToolSession::ToolSession(const HostOptions& options, Reporter& reporter, std::wstring pluginDir)
    : report_(reporter),
      pluginDir_(std::move(pluginDir)),
      strict_(options.strict),
      keepGoing_(options.keepGoing),
      signinName_(options.signinName),
      messenger_(StandInObject::messenger(options.signinName, options.friendlyName)),
      conversation_(StandInObject::conversationWindow()) {}

bool ToolSession::start() {
    beginRecord(L"start-up", false);
    // What each file gives compiled on its own tells which file a report during loading is
    // about.
    std::vector<ScriptFile> files = listScriptFiles(pluginDir_);
    readContents(files);
    std::vector<CheckResult> checks;
    for (const ScriptFile& file : files) {
        checks.push_back(file.loaded ? checkScript(file.slot, file.bytes) : CheckResult{});
    }
    notes_.beginLoading(std::move(files), std::move(checks), missingEngines());
    CallResult init = plugin_.Initialize(3, signinName_, messenger_.Get());
    notes_.endLoading();
    report_.initialize(init);
    started_ = init.ok() && init.result.isTrue();
    if (!started_) {
        std::wstring where = notes_.failedFile().empty()
                                 ? std::wstring()
                                 : L", stopped while loading " + notes_.failedFile();
        std::wstring why = L"Initialize returned " +
                           (init.ok() ? init.result.describe() : hresultText(init.hr)) + where;
        report_.error(L"the plug-in failed to start: " + why +
                      L" (the message box above says why)");
        if (strict_) count(Verdict{false, L"the plug-in starts", why});
        return false;
    }
    publish(true);
    return true;
}

void ToolSession::box(const BoxRecord& box) {
    BoxNote note = notes_.noteFor(box);
    report_.box(box, note);
    record_.boxes.push_back({box, note, false});
}

void ToolSession::toast(const ToastRecord& toast) {
    report_.toast(toast);
    record_.toasts.push_back(toast);
}

void ToolSession::name(const NameRecord& name) {
    report_.name(name);
    record_.names.push_back(name);
}

void ToolSession::beginRecord(const std::wstring& line, bool made) {
    closeRecord();
    record_ = CallRecord{};
    record_.line = line;
    record_.made = made;
}

// With --strict a script error report that no expectation took is a failure.
void ToolSession::closeRecord() {
    if (strict_) {
        for (const auto& box : record_.boxes) {
            if (!box.note.scriptError || box.expected) continue;
            // The description, or where the engine gives none what the tool can say instead.
            std::optional<ErrorReport> report = parseErrorReport(box.box);
            std::wstring what = report && !report->description.empty() ? report->description
                                : !box.note.hint.empty()               ? box.note.hint
                                                                       : box.note.number.text;
            std::wstring where =
                box.note.file.empty()
                    ? L""
                    : L" from " + placeText(box.note.file, box.note.line, box.note.column);
            count(Verdict{false, L"no script error report (" + record_.line + L")",
                          L"a report" + where + L": " + what});
        }
    }
    record_.boxes.clear();
}

void ToolSession::count(const Verdict& verdict) {
    ++(verdict.passed ? tally_.passed : tally_.failed);
    report_.expectation(verdict);
}

ToolSession::Tally ToolSession::endRun() {
    closeRecord();
    record_.made = false;
    Tally done = tally_;
    tally_ = Tally{};
    return done;
}

namespace {

// Failing entries printed one by one before the rest are only counted, and the failures in a
// row after which the tool stops asking (a script that sets comCount to a huge value).
constexpr long kFailuresShown = 5;
constexpr long kFailuresBeforeStop = 10000;

}  // namespace

// Asks for entries 1 .. count - 1 as the host does; entry(i) makes one call, reports it when
// asked to, and returns whether it succeeded.
template <typename Entry>
void ToolSession::walk(const std::wstring& kind, long count, Entry entry) {
    long failures = 0, inRow = 0, firstHidden = 0, lastHidden = 0;
    for (long i = 1; i < count; ++i) {
        bool show = failures < kFailuresShown;
        if (entry(i, show)) {
            inRow = 0;
            continue;
        }
        ++failures;
        if (!show) {
            if (!firstHidden) firstHidden = i;
            lastHidden = i;
        }
        if (++inRow >= kFailuresBeforeStop) {
            report_.entriesFailed(kind, failures - kFailuresShown, firstHidden, lastHidden,
                                  count - 1 - i);
            return;
        }
    }
    if (failures > kFailuresShown)
        report_.entriesFailed(kind, failures - kFailuresShown, firstHidden, lastHidden, 0);
}

void ToolSession::publish(bool atStart) {
    std::wstring name;
    long commands = 0;
    long tags = 0;
    notes_.beginCall(L"GetPublishInfo");
    CallResult info = plugin_.GetPublishInfo(name, commands, tags);
    notes_.beginCall(L"");
    report_.published(info, name, commands, tags);
    if (!info.ok()) return;
    std::vector<PublishedEntry> commandNames, tagNames;
    walk(L"command", commands, [&](long i, bool show) {
        std::wstring entry, value, help;
        CallResult call = plugin_.GetPublishCommandInfo(i, entry, value, help);
        if (show || call.ok()) report_.commandEntry(i, call, entry, value, help);
        if (call.ok()) commandNames.push_back({i, entry});
        return call.ok();
    });
    walk(L"tag", tags, [&](long i, bool show) {
        std::wstring entry, value;
        CallResult call = plugin_.GetPublishTagInfo(i, entry, value);
        if (show || call.ok()) report_.tagEntry(i, call, entry, value);
        if (call.ok()) tagNames.push_back({i, entry});
        return call.ok();
    });
    if (!atStart) return;
    warn(fileWarnings(notes_.files()));
    warn(tableWarnings(L"command", commandNames));
    warn(tableWarnings(L"tag", tagNames));
}

// Each warning once in the session, however often the plug-in restarts.
void ToolSession::warn(const std::vector<std::wstring>& warnings) {
    for (const std::wstring& warning : warnings) {
        if (warned_.insert(warning).second) report_.warning(warning);
    }
}

void ToolSession::listScripts() {
    std::vector<ScriptFileLine> lines;
    for (const ScriptFile& file : notes_.files()) {
        lines.push_back({wide(languageOf(file.slot).name), file.path, file.loaded});
    }
    report_.scripts(lines);
}

bool ToolSession::reload(const std::wstring& reason, const std::vector<std::wstring>& files) {
    report_.reload(reason, files);
    stop();
    return start();
}

void ToolSession::stop() {
    report_.uninitialize(plugin_.Uninitialize());
}

// One host call; its record takes what the call shows until the next call.
bool ToolSession::call(const SessionLine& line) {
    if (!started_ && !keepGoing_) {
        record_.made = false;
        report_.error(L"skipped: the plug-in is not running, its start-up failed" +
                      (notes_.failedFile().empty() ? L"" : L" in " + notes_.failedFile()) +
                      L"; mend the script and reload (--watch restarts on a change), or give "
                      L"--keep-going to call it all the same");
        return true;
    }
    std::wstring method = line.kind == SessionLine::Kind::Command ? L"ParseCommand"
                          : line.kind == SessionLine::Kind::Tag   ? L"ParseTag"
                                                                  : L"ReceiveNotify";
    std::vector<std::wstring> args = {line.first};
    if (line.kind != SessionLine::Kind::Tag) args.push_back(line.second);
    if (line.kind == SessionLine::Kind::Notify) args.push_back(line.third);
    std::wstring shown = line.kind == SessionLine::Kind::Command
                             ? L"/" + line.first + (line.second.empty() ? L"" : L" " + line.second)
                         : line.kind == SessionLine::Kind::Tag ? L"tag " + line.first
                                                               : L"notify " + line.first;
    beginRecord(shown, true);
    report_.calling(method, args);
    notes_.beginCall(method);
    std::wstring text;
    CallResult result;
    if (line.kind == SessionLine::Kind::Command) {
        result = plugin_.ParseCommand(line.first, line.second, conversation_.Get(), text);
    } else if (line.kind == SessionLine::Kind::Tag) {
        result = plugin_.ParseTag(line.first, conversation_.Get(), text);
    } else {
        result =
            plugin_.ReceiveNotify(line.first, line.second, line.third, conversation_.Get(), text);
    }
    notes_.beginCall(L"");
    report_.call(method, args, result, text);
    record_.claimed = result.ok() && result.result.isTrue();
    record_.text = text;
    if (line.answer) count(checkAnswer(*line.answer, record_));
    if (line.pattern) count(checkPattern(*line.pattern, record_));
    return true;
}

bool ToolSession::run(const SessionLine& line) {
    switch (line.kind) {
        case SessionLine::Kind::Nothing:
            return true;
        case SessionLine::Kind::Command:
        case SessionLine::Kind::Tag:
        case SessionLine::Kind::Notify:
            return call(line);
        case SessionLine::Kind::Expect:
            count(checkExpectation(line.first, record_));
            return true;
        case SessionLine::Kind::Publish:
            publish(false);
            return true;
        case SessionLine::Kind::Scripts:
            listScripts();
            return true;
        case SessionLine::Kind::Reload:
            reload(L"reload", {});
            return true;
        case SessionLine::Kind::Help:
            report_.help(kSessionHelp);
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
