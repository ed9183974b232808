// Start-up and shut-down: the engine members and their error event connections, the shared
// objects created on first use, the set-up half of Initialize with its failure trap, and
// Uninitialize.
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/message_box.h"
#include "platform/plugin_settings.h"
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

void disconnectQuietly(const ScriptEnginePtr& engine) noexcept {
    if (!engine) return;
    skipOnFailure([&] { engine->disconnectErrorEvent(); });
}

}  // namespace

PlugCore::PlugCore(PluginPlatform platform) : platform_(platform) {}

PlugCore::~PlugCore() {
    try {
        shutDown();
    } catch (...) {
        // Nothing can be reported from here.
    }
}

ScriptEnginePtr& PlugCore::member(const ScriptLanguage& language) {
    return members_.*language.member;
}

Engines PlugCore::engines() const {
    Engines held;
    for (const ScriptLanguage& language : kScriptLanguages)
        held[indexOf(language)] = members_.*language.member;
    return held;
}

void PlugCore::storeEngine(const ScriptLanguage& language, ScriptEnginePtr engine) {
    // The old engine goes only after the new one is in place, so a script of it that runs
    // while it is released finds the member already holding its successor.
    ScriptEnginePtr old = std::exchange(member(language), engine);
    disconnectQuietly(old);
    // The handler may outlive this object inside an engine kept by someone else; it reaches
    // the core only while the core lives.
    std::weak_ptr<PlugCore> weak = weak_from_this();
    const ScriptLanguage* row = &language;
    engine->connectErrorEvent([weak, row]() noexcept {
        // Copied first: a nested call inside the report may replace the engine and with it
        // this handler.
        const std::weak_ptr<PlugCore> core = weak;
        const ScriptLanguage& which = *row;
        try {
            if (const auto alive = core.lock()) alive->reportScriptError(which);
        } catch (...) {
            // A failing step ends the report; nothing goes back into the engine.
        }
    });
    old.reset();
}

void PlugCore::clearEngine(const ScriptLanguage& language) {
    ScriptEnginePtr old = std::exchange(member(language), nullptr);
    disconnectQuietly(old);
}

std::shared_ptr<Helper> PlugCore::helper() {
    if (!myHelper) myHelper = platform_.objects.makeHelper();
    return myHelper;
}

std::shared_ptr<CommandTagCls> PlugCore::commandInfo() {
    if (!myCommandInfo) myCommandInfo = platform_.objects.makeCommandInfo();
    return myCommandInfo;
}

std::shared_ptr<rNotifyCls> PlugCore::rNotify() {
    if (!myRNotify) myRNotify = platform_.objects.makeRNotify();
    return myRNotify;
}

bool PlugCore::startUp(const HostObjectPtr& oMessenger) {
    const bool installedOnly = readEngineStartSetting(platform_.registry).startWithInstalledEngines;
    // The engines of this start-up, held here so that a nested call that replaces or clears
    // the members while a script runs cannot free them under the loading.
    Engines engines;
    try {
        setUp(oMessenger, engines, installedOnly);
    } catch (...) {
        // No file is being loaded here, so there is nothing a compile error could pass over.
        return failStartUp(failureOfCaught());
    }
    // A script's box may let the host end this session while the scripts load. The loading
    // then stops and the start-up did not run to its end, but nothing failed that the user
    // should be told of: the host asked for it, and after a shut-down nothing of the plug-in
    // may reach the user. The host is told what the session now running gave: false after a
    // nested Uninitialize, and after a nested Initialize what that start-up returned.
    const std::uint64_t started = session();
    std::vector<LeftOutFiles> leftOut;
    bool loaded = false;
    try {
        loaded = loadAll(engines, started, leftOut);
    } catch (...) {
        // The box of the failure lets the host call in too.
        if (!sessionEnded(started)) failStartUp(failureOfCaught());
    }
    if (sessionEnded(started)) return startedFine_;
    startedFine_ = loaded;
    // After the loading, with the host's key closed: the scripts that could not start. Its box
    // lets the host call in too, and then what the session now running gave is returned.
    if (loaded && !leftOut.empty()) reportLeftOut(leftOut);
    return startedFine_;
}

void PlugCore::setUp(const HostObjectPtr& oMessenger, Engines& engines, bool installedOnly) {
    if (!oMessenger) throw runtimeFailure(kErrObjectRequired, u"no messenger object");
    ScriptObjectPtr messenger = oMessenger->messengerInterface();
    if (!messenger)
        throw runtimeFailure(kErrTypeMismatch,
                             u"the object given does not offer the messenger interface");
    MSN = std::move(messenger);

    // An engine that cannot be created ends the start-up, or is left out. When not one can
    // be created (the Script Control itself is missing), no language is installed to start
    // with, and the start-up fails as it does without the setting.
    std::optional<Failure> firstRefusal;
    for (const ScriptLanguage& language : kScriptLanguages) {
        ScriptEnginePtr engine;
        try {
            engine = platform_.engines.create();
            if (!engine) throw runtimeFailure(kErrCannotCreateObject);
        } catch (const Failure& failure) {
            if (!installedOnly) throw;
            if (!firstRefusal) firstRefusal = failure;
        }
        // Replacing the first member ends the session of the engines held so far.
        if (indexOf(language) == 0) endSession();
        if (!engine) {
            clearEngine(language);
            continue;
        }
        engines[indexOf(language)] = engine;
        storeEngine(language, std::move(engine));
    }
    if (firstRefusal && std::none_of(engines.begin(), engines.end(),
                                     [](const ScriptEnginePtr& engine) { return engine; }))
        throw *firstRefusal;

    for (const ScriptLanguage& language : kScriptLanguages)
        if (language.moduleCount) members_.*language.moduleCount = 0;

    for (const ScriptLanguage& language : kScriptLanguages) {
        ScriptEnginePtr& engine = engines[indexOf(language)];
        if (!engine) continue;
        try {
            engine->setLanguage(language.language);
        } catch (const Failure&) {
            if (!installedOnly) throw;
            engine.reset();
            clearEngine(language);
            continue;
        }
        prepare(*engine);
    }
}

// What follows the Language setting.
void PlugCore::prepare(ScriptEngine& engine) {
    engine.reset();
    engine.setAllowUI(true);
    engine.addObject(u"MSN", MSN, true);
    engine.addObject(u"Helper", helper(), true);
    engine.addObject(u"CommandInfo", commandInfo(), true);
    engine.addObject(u"RNotify", rNotify(), true);
}

void PlugCore::reportLeftOut(const std::vector<LeftOutFiles>& leftOut) {
    Text text =
        u"Some of your scripts were not loaded, because the script language they are written "
        u"in is not installed on this computer:\r\n";
    for (const LeftOutFiles& files : leftOut) {
        text += u"\r\n" + Text(files.language->name) + u": " +
                decimalText(static_cast<std::int64_t>(files.count)) +
                (files.count == 1 ? u" file in " : u" files in ") + files.folder;
    }
    text +=
        u"\r\n\r\nYour other scripts work as usual. To use these too, install the 32-bit engine "
        u"of that language and start the messenger again. If you do not need them, remove the "
        u"files from the folder, and this message will not be shown again.";
    skipOnFailure([&] { platform_.boxes.show(text, kAppTitle, kBoxOk | kBoxIconInformation); });
}

bool PlugCore::failStartUp(const Failure& failure) {
    try {
        platform_.boxes.show(u"Error: " + failure.description(), failure.source(), kBoxOk);
    } catch (...) {
        // The result says it all when not even the box can be shown.
    }
    return false;
}

void PlugCore::shutDown() {
    endSession();
    for (const ScriptLanguage& language : kScriptLanguages) clearEngine(language);
    { const ScriptObjectPtr released = std::exchange(MSN, nullptr); }
    { const auto released = std::exchange(myCommandInfo, nullptr); }
    { const auto released = std::exchange(myRNotify, nullptr); }
    { const auto released = std::exchange(myHelper, nullptr); }
}

}  // namespace tessarin::plugin
