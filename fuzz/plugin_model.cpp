/*
 * Interprets a fuzz program the way a plug-in with four script engines would, and writes what host
 * and scripts observe to log and boxes. Calls enter through hostCall; loading, publishing and
 * dispatch then run script actions, whose failures go through scriptError and failedCall to a
 * message box. Showing a box may run an armed host call before it returns, so a call can find its
 * engines replaced or its session ended underneath it. Long-running calls therefore hold shared
 * pointers to what they work on and compare session_ with the value they started from. Scripts run
 * only after Initialize has prepared their engine.
 */
#include "plugin_model.h"

#include <optional>
#include <utility>

namespace tessarin::fuzzing {

namespace {

constexpr char16_t kNl[] = u"\r\n";
// Indexed by engine slot, like the other four-entry tables here: 0 VBScript, 1 JScript, 2
// PerlScript, 3 Python. The order must stay the same in all of them.
const char16_t* const kFirstLines[] = {u"Error from vbscript: ", u"Error from jscript: ",
                                       u"Error from pscript: ", u"Error from Python: "};
const char16_t* const kRuntimeSources[] = {u"Microsoft VBScript runtime error",
                                           u"Microsoft JScript runtime error",
                                           u"PerlScript runtime error", u"Python runtime error"};
// Used both to label a syntax error and, in isCompileSource, to recognise one.
const char16_t* const kCompileSources[] = {
    u"Microsoft VBScript compilation error", u"Microsoft JScript compilation error",
    u"PerlScript compilation error", u"Python compilation error"};
constexpr char16_t kOwn[] = u"Tessarin";
// The box about languages left out at start-up: the names and folders as users read them.
const char16_t* const kNames[] = {u"VBScript", u"JScript", u"PerlScript", u"Python"};
const char16_t* const kFolderPaths[] = {u"C:\\Plug\\vbscripts", u"C:\\Plug\\jscripts",
                                        u"C:\\Plug\\perlscripts", u"C:\\Plug\\python"};

// Each pair is a slot and its file count. The pair {2, 1} adds a new line reading "PerlScript: 1
// file in C:\Plug\perlscripts". The intro ends with a line break and each entry starts with one,
// which leaves a blank line before the list.
Text leftOutText(const std::vector<std::pair<int, std::size_t>>& leftOut) {
    Text text =
        u"Some of your scripts were not loaded, because the script language they are written "
        u"in is not installed on this computer:\r\n";
    for (const auto& [slot, count] : leftOut)
        text += Text(kNl) + kNames[slot] + u": " + decimalText(static_cast<std::int64_t>(count)) +
                (count == 1 ? u" file in " : u" files in ") + kFolderPaths[slot];
    return text +
           u"\r\n\r\nYour other scripts work as usual. To use these too, install the 32-bit "
           u"engine of that language and start the messenger again. If you do not need them, "
           u"remove the files from the folder, and this message will not be shown again.";
}

// Accepts exactly four units spelling "true" in any mix of ASCII case: 'T' is 84, and 84 + 32
// gives 't'. "true " with a trailing space has five units and does not claim.
bool claims(const Text& complete) {
    static constexpr char16_t kTrue[] = u"true";
    if (complete.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char16_t c = complete[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != kTrue[i]) return false;
    }
    return true;
}

bool isCompileSource(const Text& source) {
    for (const char16_t* phrase : kCompileSources)
        if (containsIgnoringCase(source, phrase)) return true;
    return false;
}

}  // namespace

std::string logText(const Text& text) {
    return show(text);
}

// Created on first use, so the first call after Uninitialize starts with an empty table, while
// engines of the old session keep the object they were given.
std::shared_ptr<HelperModel> PluginModel::helper() {
    if (!helper_) helper_ = std::make_shared<HelperModel>();
    return helper_;
}
std::shared_ptr<PluginModel::Reply> PluginModel::commandInfo() {
    if (!commandInfo_) commandInfo_ = std::make_shared<Reply>();
    return commandInfo_;
}
std::shared_ptr<PluginModel::Reply> PluginModel::rNotify() {
    if (!rNotify_) rNotify_ = std::make_shared<Reply>();
    return rNotify_;
}

// Reads without creating a Helper, unlike helper(), so looking at the table does not change the
// model's state.
const HelperModel& PluginModel::table() {
    return helper_ ? *helper_ : fresh_;
}

void PluginModel::showBox(Text text, Text title, std::uint32_t style, bool loose) {
    boxes.push_back({std::move(text), std::move(title), style, loose});
    // The box is recorded before the nested call runs, so boxes stay in the order they open. The
    // armed call is cleared first; otherwise a box shown inside it would start it again, and a
    // script in it could not arm another.
    if (const HostCall* call = armed_) {
        armed_ = nullptr;
        hostCall(*call);
    }
}

// ---- script errors -------------------------------------------------------------------------

void PluginModel::errorEvent(Engine& engine) {
    // A script may still be running on an engine that a nested call has replaced or released; its
    // errors are no longer reported.
    if (!engine.connected) return;
    const int slot = engine.slot;
    expect(members_[slot].get() == &engine, "model: a connected engine is not the member");
    const Error e = members_[slot]->error;
    Text text = Text(kFirstLines[slot]) + kNl + kNl + u"Description: " + e.description + kNl +
                u"Text: " + e.text + kNl + u"Number: " + decimalText(e.number) + kNl + u"Line: " +
                decimalText(e.line) + kNl + u"Column: " + decimalText(e.column) + kNl +
                u"Source: " + e.source;
    showBox(std::move(text), u"Error from script.", 16);
    // The slot is read again because the box may have emptied or refilled it. Since the error is
    // cleared only after the box, a nested call that fails on the same engine while events are
    // refused still finds it and reports it again.
    if (const EnginePtr now = members_[slot]) now->error = Error{};
}

// Callers follow this with failedCall. With events accepted the box appears here and the error is
// cleared; with events refused the error is only stored, and failedCall shows it. Either way one
// failure is reported once.
void PluginModel::scriptError(Engine& engine, const Error& error) {
    engine.error = error;
    if (!program_.eventsRefused) errorEvent(engine);
}

// Where the control refuses events the engine reports after every failing call whose error
// object still holds an error.
void PluginModel::failedCall(Engine& engine) {
    // A call to a missing procedure also ends up here without setting an error; the number test
    // keeps it from showing a box.
    if (program_.eventsRefused && engine.error.number != 0) errorEvent(engine);
}

// ---- scripts -----------------------------------------------------------------------------

bool PluginModel::runActions(Engine& engine, int proc, const Actions& actions,
                             std::vector<Text>& arguments, Error& raised) {
    // These are the objects the engine was given by prepare, not the plug-in's current ones. A
    // script that goes on after a nested Uninitialize keeps writing to the old Helper and replies,
    // which the engine keeps alive.
    HelperModel& h = *engine.helper;
    // Load code runs with proc -1 and so answers on CommandInfo.
    Reply& answerObject = proc == kReceiveNotify ? *engine.rNotify : *engine.commandInfo;
    for (const Action& a : actions) {
        switch (a.kind) {
            case ActionKind::SetAnswer:
                answerObject.answer = a.a;
                break;
            case ActionKind::SetComplete:
                answerObject.complete = a.a;
                break;
            case ActionKind::SetReply: {
                // 0 and 1 are the answer and complete of CommandInfo, 2 and 3 those of RNotify.
                Reply& r = a.which < 2 ? *engine.commandInfo : *engine.rNotify;
                (a.which % 2 ? r.complete : r.answer) = a.a;
                break;
            }
            case ActionKind::Publishing:
                h.publishing = a.flag;
                break;
            case ActionKind::ComCount:
                h.comCount = a.number;
                break;
            case ActionKind::TagCount:
                h.tagCount = a.number;
                break;
            case ActionKind::AddCommand:
            case ActionKind::AddCommand2: {
                // Without a help argument an empty text is stored, so that field reads back as
                // empty and not as the 128 NULs of an unwritten entry.
                const Text help = a.kind == ActionKind::AddCommand ? a.c : Text();
                // A failed AddCommand only shows a box and the script goes on, whereas a failed
                // AddTag raises an error that ends the script.
                if (auto box = h.addCommand(a.a, a.b, help)) showBox(*box, kOwn, 0);
                break;
            }
            case ActionKind::AddTag:
                if (const std::int32_t number = h.addTag(a.a, a.b)) {
                    raised = Error{number, standardDescription(number), kOwn, {}, 0, 0};
                    return false;
                }
                break;
            case ActionKind::Get: {
                const auto value = h.get(a.which, a.number);
                const std::string what =
                    "get " + std::to_string(a.which) + " " + std::to_string(a.number);
                if (!value) {
                    log.push_back(what + " err 9");
                    raised = Error{9, standardDescription(9), kOwn, {}, 0, 0};
                    return false;
                }
                log.push_back(what + " = " + logText(*value));
                break;
            }
            case ActionKind::Raise:
                raised = Error{a.number, a.a, kRuntimeSources[engine.slot], {}, 0, 0};
                return false;
            case ActionKind::WriteArg:
                // The argument count depends on the call: ParseTag passes one, so index 1 already
                // fails with error 9, and load or publishing code has none to write.
                if (a.which >= arguments.size()) {
                    raised =
                        Error{9, u"Subscript out of range", kRuntimeSources[engine.slot], {}, 0, 0};
                    return false;
                }
                arguments[a.which] = a.a;
                break;
            case ActionKind::RecordArgs: {
                std::string line = "args";
                for (const Text& arg : arguments) line += " " + logText(arg);
                log.push_back(line);
                break;
            }
            case ActionKind::DoMsg:
                showBox(a.a, kOwn, 0);
                break;
            case ActionKind::ArmNested:
                // Depth is 1 in a script of an outermost call, so arming works at depths 1 and 2
                // and is ignored at 3. Only one call can be armed; a later one replaces it, and it
                // waits for the next box, even one shown by a later host call.
                if (depth_ < kMaxCallDepth) armed_ = &program_.nested[a.nested];
                break;
            case ActionKind::Toast:
                log.push_back("toast 1");
                break;
            case ActionKind::SetName:
                log.push_back("name 1");
                break;
            case ActionKind::ReadMembers:
                log.push_back(
                    "members " + std::to_string(h.publishing) + " " + std::to_string(h.comCount) +
                    " " + std::to_string(h.tagCount) + " " + logText(engine.commandInfo->answer) +
                    " " + logText(engine.commandInfo->complete) + " " +
                    logText(engine.rNotify->answer) + " " + logText(engine.rNotify->complete));
                break;
            default:
                break;
        }
    }
    return true;
}

void PluginModel::runProcedure(const EnginePtr& engine, const std::shared_ptr<Module>& module,
                               int proc, std::vector<Text>& arguments) {
    // An engine can be a member without being prepared: a start-up that stops at a missing
    // language leaves that slot and the later ones so. Calling it counts as a failing call, just
    // like calling a missing procedure.
    if (!engine->prepared || !module->procedures[proc]) {
        failedCall(*engine);
        return;
    }
    Error raised;
    if (!runActions(*engine, proc, *module->procedures[proc], arguments, raised)) {
        scriptError(*engine, raised);
        failedCall(*engine);
    }
}

// ---- start-up and loading ----------------------------------------------------------------

bool PluginModel::failStartUp(const Text& description, const Text& source, bool loose) {
    showBox(u"Error: " + description, source, 0, loose);
    return false;
}

// All engines share one Helper and one pair of replies. A second Initialize with no Uninitialize
// in between hands the new engines the same objects, with counts and entries kept.
void PluginModel::prepare(Engine& engine) {
    engine.prepared = true;
    engine.modules = {std::make_shared<Module>()};
    engine.error = Error{};
    engine.helper = helper();
    engine.commandInfo = commandInfo();
    engine.rNotify = rNotify();
}

// A syntax error is reported through the script error path but gives Compile, and initialize goes
// on to the next file. Only Failed stops loading, so failing load code can show two boxes: the
// script error and then the start-up failure.
PluginModel::Load PluginModel::addCode(Engine& engine, Module& module, int script, Error& failure) {
    const Script& s = program_.scripts[static_cast<std::size_t>(script)];
    if (s.syntaxError) {
        failure = Error{
            1002, u"Syntax error", kCompileSources[engine.slot], u"s" + decimalText(script), 1, 0};
        scriptError(engine, failure);
        failedCall(engine);
        return Load::Compile;
    }
    // Procedures are installed before the load code runs, so they stay in the module even if that
    // code fails, and a nested call from one of its boxes can already reach them.
    for (int p = 0; p < kProcs; ++p)
        if (s.procedures[p]) module.procedures[p] = &*s.procedures[p];
    if (s.atLoad.empty()) return Load::Ok;
    std::vector<Text> none;
    if (runActions(engine, -1, s.atLoad, none, failure)) return Load::Ok;
    scriptError(engine, failure);
    failedCall(engine);
    return isCompileSource(failure.source) ? Load::Compile : Load::Failed;
}

bool PluginModel::initialize(std::uint8_t messenger) {
    // Refused before any member is touched, so a session already running carries on.
    if (messenger != 0) return failStartUp(Text(), Text(), true);
    Engines engines{};
    // With StartWithInstalledEngines, an engine that cannot be created or whose language is
    // missing is left out: its member is emptied. The first member replaced ends the session.
    const bool installedOnly = program_.installedOnly;
    bool replaced = false;
    const auto replace = [&](int slot, EnginePtr engine) {
        // The session ends once per Initialize, just before the first member changes. A creation
        // that fails at slot 0 without installedOnly therefore leaves the old session running.
        if (!std::exchange(replaced, true)) endSession();
        EnginePtr old = std::exchange(members_[slot], engine);
        if (old) old->connected = false;
        if (engine) engine->connected = true;
    };
    for (int slot = 0; slot < 4; ++slot) {
        // The counter runs on across Initialize calls, so exactly one creation fails. With
        // failCreation 6 and a first start-up that created all four, it is slot 1 of the second.
        if (++creations_ == program_.failCreation) {
            if (!installedOnly)
                return failStartUp(u"ActiveX component can't create object", u"ScriptControl",
                                   false);
            replace(slot, nullptr);
            continue;
        }
        auto engine = std::make_shared<Engine>();
        engine->slot = slot;
        engines[slot] = engine;
        replace(slot, engine);
    }
    for (int slot = 0; slot < 4; ++slot) {
        if (!engines[slot]) continue;
        if (slot == program_.droppedLanguage) {
            if (!installedOnly)
                return failStartUp(u"Invalid class string", u"ScriptControl", false);
            engines[slot].reset();
            // No box has been shown since the engines were created, so the member is still the
            // engine made above and cannot be null.
            members_[slot]->connected = false;
            members_[slot].reset();
            continue;
        }
        prepare(*engines[slot]);
    }
    std::vector<std::pair<int, std::size_t>> leftOut;
    // A nested call that ends the session ends the loading, with no box of its own. Once the
    // session is no longer this one, the answer is the running session's: false after a nested
    // Uninitialize, and after a nested Initialize whether that one loaded to its end.
    const std::uint64_t started = session_;
    const auto loadEnded = [&](bool loaded) {
        if (session_ != started) return runningLoaded_;
        runningLoaded_ = loaded;
        return loaded;
    };
    for (int slot = 0; slot < 4; ++slot) {
        const auto& files = program_.files[slot];
        if (!engines[slot]) {
            // A language with no files is not mentioned. The count covers every listed file, even
            // for PerlScript and Python, where only the first would be loaded.
            if (!files.empty()) leftOut.emplace_back(slot, files.size());
            continue;
        }
        for (std::size_t k = 0; k < files.size(); ++k) {
            if (slot >= 2 && k > 0) break;  // one PerlScript and one Python file only
            // The argument is evaluated first, so the box and any nested call in it are over
            // before loadEnded compares the sessions.
            if (files[k].vanished) return loadEnded(failStartUp(Text(), Text(), true));
            Engine& engine = *engines[slot];
            std::shared_ptr<Module> module = engine.modules.front();
            // Each VBScript or JScript file gets its own module, so procedures of the same name
            // coexist and each is called. PerlScript and Python load into the engine's first
            // module.
            if (slot < 2) {
                module = std::make_shared<Module>();
                engine.modules.push_back(module);
            }
            Error failure;
            const Load load = addCode(engine, *module, files[k].script, failure);
            // Must come before the Failed test, or a load whose session was ended would still show
            // a start-up box.
            if (session_ != started) return loadEnded(false);
            if (load == Load::Failed)
                return loadEnded(failStartUp(failure.description, failure.source, false));
        }
    }
    // Recorded before the box below, so that a nested call there can overrule it: an Uninitialize
    // in that box makes this Initialize answer false although loading finished.
    loadEnded(true);
    // Its box lets the host call in too.
    if (!leftOut.empty()) showBox(leftOutText(leftOut), kOwn, 0x40, false);
    return runningLoaded_;
}

// ---- publishing and dispatch -------------------------------------------------------------

// The switch and the counts belong to the Helper held at each step, not the one held when
// the call began: a script's box may restart the plug-in, which releases the Helper, and the
// host then reads the fresh one.
void PluginModel::getPublishInfo() {
    // A copy, so the engines stay alive while the loop walks them even if a nested call empties
    // the members; the session test then stops the loop.
    const Engines held = members_;
    const std::uint64_t started = session_;
    for (int slot = 0; slot < 4 && session_ == started; ++slot) {
        const EnginePtr& engine = held[slot];
        if (slot < 2) {
            if (!engine) continue;
            const auto modules = engine->modules;
            for (const auto& module : modules) {
                if (session_ != started) break;
                helper()->publishing = true;
                std::vector<Text> none;
                runProcedure(engine, module, kGetPublishInfo, none);
                helper()->publishing = false;
            }
        } else {
            // Unlike slots 0 and 1, the switch goes on and off here even with no engine, so the
            // pass leaves it off even when no script ran.
            helper()->publishing = true;
            std::vector<Text> none;
            if (engine) runProcedure(engine, engine->modules.front(), kGetPublishInfo, none);
            helper()->publishing = false;
        }
    }
    const std::shared_ptr<HelperModel> h = helper();
    // The counts are the next free index, starting at 1: after two successful AddCommand calls the
    // line shows 3.
    log.push_back("Pub 1 " + logText(u"Tessarin") + " " + std::to_string(h->comCount) + " " +
                  std::to_string(h->tagCount));
}

void PluginModel::publishInfo(CallKind kind, std::int32_t index) {
    const std::shared_ptr<HelperModel> h = helper();
    const std::uint8_t first = kind == CallKind::CommandInfo ? 0 : 3;
    const int fields = kind == CallKind::CommandInfo ? 3 : 2;
    std::string line = (kind == CallKind::CommandInfo ? "Cmd " : "Tag ") + std::to_string(index);
    // Getters 0 to 2 read commands and 3 to 4 tags. All fields of a table share one range, so this
    // single test makes the dereferences below valid.
    if (!h->get(first, index)) {
        log.push_back(line + " err 9");
        return;
    }
    for (int f = 0; f < fields; ++f)
        line += " " + logText(*h->get(static_cast<std::uint8_t>(first + f), index));
    log.push_back(line);
}

// Offers the call to each module in slot order until one claims it or the session ends. The
// arguments are one shared list, so what a script writes into them is seen by the scripts after
// it.
void PluginModel::dispatch(int proc, std::vector<Text> arguments, bool notify) {
    const Engines held = members_;
    const std::shared_ptr<Reply> reply = notify ? rNotify() : commandInfo();
    // A pass that starts while another of its kind runs (from inside that one's script) leaves
    // the reply as it found it, once it has read its own answer.
    int& running = passesRunning_[notify ? 1 : 0];
    std::optional<Reply> found;
    if (running > 0) found = *reply;
    ++running;
    const std::uint64_t started = session_;
    bool claimed = false;
    bool over = false;
    const auto offer = [&](const EnginePtr& engine, const std::shared_ptr<Module>& module) {
        // Cleared before every offer, so an unclaimed answer does not survive the next one. Slots
        // 2 and 3 are offered even when empty: a JScript answer without a claim is gone by the
        // time the result is logged.
        reply->complete.clear();
        reply->answer.clear();
        if (engine) runProcedure(engine, module, proc, arguments);
        // A claim made by the script that ended the session still counts.
        if (claims(reply->complete)) claimed = true;
        over = claimed || session_ != started;
    };
    for (int slot = 0; slot < 2 && !over; ++slot) {
        if (!held[slot]) continue;
        const auto modules = held[slot]->modules;
        for (const auto& module : modules) {
            offer(held[slot], module);
            if (over) break;
        }
    }
    for (int slot = 2; slot < 4 && !over; ++slot)
        offer(held[slot], held[slot] ? held[slot]->modules.front() : nullptr);
    // Logged before the reply is restored below, which would overwrite this pass's answer. Lines
    // of nested calls come earlier in the log than this one.
    log.push_back("Dispatch " + std::to_string(proc) + " " + std::to_string(claimed) + " " +
                  logText(reply->answer));
    --running;
    if (found) *reply = *found;
}

// Changing the number is what tells the calls still running that their session is over.
void PluginModel::endSession() {
    ++session_;
    runningLoaded_ = false;
}

// Only drops the plug-in's own references; a running script keeps its engine and shared objects
// until it returns. The creation count, call depth and running passes are not reset, since outer
// calls may still be in progress.
void PluginModel::uninitialize() {
    endSession();
    for (EnginePtr& member : members_) {
        EnginePtr old = std::exchange(member, nullptr);
        if (old) old->connected = false;
    }
    commandInfo_ = nullptr;
    rNotify_ = nullptr;
    helper_ = nullptr;
    log.push_back("Uninit");
}

void PluginModel::hostCall(const HostCall& call) {
    ++depth_;
    switch (call.kind) {
        case CallKind::Initialize:
            // The line is written after initialize returns, so it follows whatever load code and
            // nested calls logged.
            log.push_back("Init " + std::to_string(initialize(call.messenger)));
            break;
        case CallKind::GetPublishInfo:
            getPublishInfo();
            break;
        case CallKind::CommandInfo:
        case CallKind::TagInfo:
            publishInfo(call.kind, call.index);
            break;
        case CallKind::ParseCommand:
            dispatch(kParseCommand, {call.a, call.b}, false);
            break;
        case CallKind::ParseTag:
            dispatch(kParseTag, {call.a}, false);
            break;
        case CallKind::ReceiveNotify:
            dispatch(kReceiveNotify, {call.a, call.b, call.c}, true);
            break;
        case CallKind::Uninitialize:
            uninitialize();
            break;
        default:
            break;
    }
    --depth_;
}

}  // namespace tessarin::fuzzing
