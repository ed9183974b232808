// The plug-in object driven by a sequence of host calls over scripts that the fake engine runs:
// scripts set any member of Helper, CommandInfo and RNotify to any value, register any texts,
// claim, raise run-time errors, fail to compile, and make host calls of their own from inside a
// message box. Everything the host and the scripts observe, and every message box, is compared
// with the reference model after each host call; a final scan reads the whole table back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "fakes/fake_boxes.h"
#include "fakes/fake_codepage.h"
#include "fakes/fake_engine.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_windows.h"
#include "fakes/plain_object_factory.h"
#include "fuzz_input.h"
#include "plugin/plug_core.h"
#include "plugin_model.h"
#include "plugin_program.h"

namespace tessarin::fuzzing {
namespace {

// The four tables below share one slot order, which also indexes program.files and, for the
// language keys, program.droppedLanguage. Slot 1 is C:\Plug\jscripts\, its *.js* pattern, .js and
// jscript. An entry moved in one table has to move in the others too.
const char16_t* const kFolders[] = {u"C:\\Plug\\vbscripts\\", u"C:\\Plug\\jscripts\\",
                                    u"C:\\Plug\\perlscripts\\", u"C:\\Plug\\python\\"};
// These serve as exact map keys in ScriptFiles, with no wildcard matching behind them. A pattern
// spelled differently from the one the plug-in asks for gives an empty listing and no error.
const char16_t* const kPatterns[] = {u"C:\\Plug\\vbscripts\\*.vbs*", u"C:\\Plug\\jscripts\\*.js*",
                                     u"C:\\Plug\\perlscripts\\*.pl", u"C:\\Plug\\python\\*.py*"};
const char16_t* const kExtensions[] = {u".vbs", u".js", u".pl", u".py"};
const char16_t* const kLanguageKeys[] = {u"vbscript", u"jscript", u"perlscript", u"python"};

// The script files: listed by their folder's pattern, in the order they were made; a file
// marked vanished is listed but cannot be read.
class ScriptFiles : public FileSystem {
  public:
    // Adding the same path twice would list the name twice but keep only the last content, because
    // the listing appends and the file map overwrites. The constructor avoids this by numbering
    // the names within each slot.
    void add(const Text& pattern, const Text& folder, const Text& name, std::string content,
             bool vanished) {
        listings_[pattern].push_back(name);
        files_[folder + name] = {std::move(content), vanished};
    }
    // An unknown pattern gives an empty list, so a language without script files looks like an
    // empty folder.
    std::vector<Text> list(const Text& pattern) override {
        auto it = listings_.find(pattern);
        return it == listings_.end() ? std::vector<Text>{} : it->second;
    }
    // A vanished file and a path that was never added fail alike, with kErrFileNotFound. Otherwise
    // the stored characters are returned byte for byte, with no decoding.
    std::vector<std::uint8_t> readAll(const Text& path) override {
        auto it = files_.find(path);
        if (it == files_.end() || it->second.second)
            throw Failure(kErrFileNotFound, u"File not found: " + path, u"files");
        return {it->second.first.begin(), it->second.first.end()};
    }
    Text moduleFolder() override { return u"C:\\Module"; }

  private:
    std::map<Text, std::vector<Text>> listings_;
    std::map<Text, std::pair<std::string, bool>> files_;
};

// Holds one plug-in object together with the fakes it runs on, and turns what host and scripts
// observe into log lines. Script actions write to the same log as host calls, so the order of its
// lines also shows when a script ran within a call. The scripts' lambdas capture this object's
// address, so it must stay where it was constructed.
class RealPlugin {
  public:
    // The member initializers have already built the plug-in when this body runs, so registry
    // values, files and scripts are filled in after its construction but before the first host
    // call. The program is kept by reference and must outlive this object.
    explicit RealPlugin(const Program& program) : program_(program) {
        factory_.eventsRefused = program.eventsRefused;
        factory_.failCreation = program.failCreation;
        // A negative number drops nothing; 2, for example, removes perlscript from the languages
        // the factory offers.
        if (program.droppedLanguage >= 0)
            factory_.languages.erase(kLanguageKeys[program.droppedLanguage]);
        registry_.setString(kHkeyLocalMachine, "SOFTWARE\\Quendal\\Vantro2", "PluginDir",
                            "C:\\Plug");
        // The DWORD 1 is stored as its four bytes, lowest first.
        if (program.installedOnly)
            registry_.setValue(kHkeyLocalMachine, "SOFTWARE\\Tessarin", "StartWithInstalledEngines",
                               {kRegDword, {1, 0, 0, 0}});
        // Each file holds only the name of a script, not code. With slot 1, k 2 and script 5, the
        // file C:\Plug\jscripts\f2.js contains s5 and a line end, and define() registers the
        // behaviour under s5. Several files may name the same script.
        for (int slot = 0; slot < 4; ++slot) {
            const auto& files = program.files[static_cast<std::size_t>(slot)];
            for (std::size_t k = 0; k < files.size(); ++k) {
                const Text name =
                    u"f" + decimalText(static_cast<std::int64_t>(k)) + kExtensions[slot];
                files_.add(kPatterns[slot], kFolders[slot], name,
                           "s" + std::to_string(files[k].script) + "\r\n", files[k].vanished);
            }
        }
        for (std::size_t i = 0; i < program.scripts.size(); ++i) define(i);
    }

    // Runs one host call and logs its outcome. It is re-entrant: an armed message box calls it
    // again while an outer call is still in progress, and depth_ counts the calls then open, 1 for
    // a call made by the fuzz loop.
    void hostCall(const HostCall& call) {
        ++depth_;
        switch (call.kind) {
            case CallKind::Initialize: {
                const HostObjectPtr messenger = call.messenger == 0   ? messenger_
                                                : call.messenger == 1 ? nullptr
                                                                      : stranger_;
                log.push_back("Init " + std::to_string(plugs_->Initialize(messenger)));
                break;
            }
            case CallKind::GetPublishInfo: {
                // The out-parameters start with recognisable values, so a call that leaves one
                // untouched shows in the log as in or -7 and not as an empty or zero result.
                Text name = u"in";
                std::int32_t commands = -7, tags = -7;
                const bool result = plugs_->GetPublishInfo(name, commands, tags);
                log.push_back("Pub " + std::to_string(result) + " " + logText(name) + " " +
                              std::to_string(commands) + " " + std::to_string(tags));
                break;
            }
            case CallKind::CommandInfo:
            case CallKind::TagInfo:
                publishInfo(call);
                break;
            case CallKind::ParseCommand: {
                // The out text starts non-empty so that the log tells a text the plug-in cleared
                // from one it never wrote. The tag and notify cases below do the same.
                Text out = u"host text";
                ScriptArguments arguments{call.a, call.b};
                const bool r = plugs_->ParseCommand(arguments, out);
                dispatched(kParseCommand, r, out);
                break;
            }
            case CallKind::ParseTag: {
                Text out = u"host text";
                ScriptArguments arguments{call.a};
                const bool r = plugs_->ParseTag(arguments, out);
                dispatched(kParseTag, r, out);
                break;
            }
            case CallKind::ReceiveNotify: {
                Text out = u"host text";
                ScriptArguments arguments{call.a, call.b, call.c};
                const bool r = plugs_->ReceiveNotify(arguments, out);
                dispatched(kReceiveNotify, r, out);
                break;
            }
            case CallKind::Uninitialize:
                // A Failure is an expected outcome here and is logged by its number. Apart from
                // the publish-info calls, the other cases have no handler, so a Failure from them
                // leaves hostCall.
                try {
                    plugs_->Uninitialize();
                    log.push_back("Uninit");
                } catch (const Failure& failure) {
                    log.push_back("Uninit err " + std::to_string(failure.number()));
                }
                break;
            default:
                break;
        }
        --depth_;
    }

    std::vector<std::string> log;
    fakes::FakeMessageBoxes boxes;

  private:
    void dispatched(int proc, bool result, const Text& out) {
        log.push_back("Dispatch " + std::to_string(proc) + " " + std::to_string(result) + " " +
                      logText(out));
    }

    // Reads one table entry through either the command or the tag call. The tag call takes no help
    // text, so help keeps its starting value there and is left out of the log line.
    void publishInfo(const HostCall& call) {
        const bool commands = call.kind == CallKind::CommandInfo;
        Text name = u"N", value = u"V", help = u"H";
        std::string line = (commands ? "Cmd " : "Tag ") + std::to_string(call.index);
        try {
            if (commands)
                plugs_->GetPublishCommandInfo(call.index, name, value, help);
            else
                plugs_->GetPublishTagInfo(call.index, name, value);
        } catch (const Failure& failure) {
            // A failed call must leave the caller's texts as they were. This is checked on the
            // spot because the log line for a failure carries only the error number.
            expect(name == u"N" && value == u"V" && help == u"H", "out-parameters replaced");
            log.push_back(line + " err " + std::to_string(failure.number()));
            return;
        }
        line += " " + logText(name) + " " + logText(value);
        if (commands) line += " " + logText(help);
        log.push_back(line);
    }

    // Registers one program script with the fake engine. The lambdas keep pointers into program_
    // and copy no actions, so the program's scripts must not move or change while this object is
    // in use.
    void define(std::size_t index) {
        const Script& script = program_.scripts[index];
        fakes::FakeScript fake;
        // A procedure the program does not have is left out of the fake, which differs from a
        // procedure that exists with an empty action list.
        for (int p = 0; p < kProcs; ++p)
            if (script.procedures[p])
                fake.procedures[procedureName(p)] =
                    [this, actions = &*script.procedures[p]](fakes::FakeRun& run) {
                        act(run, *actions);
                    };
        if (!script.atLoad.empty())
            fake.atLoad = [this, actions = &script.atLoad](fakes::FakeRun& run) {
                act(run, *actions);
            };
        if (script.syntaxError) fake.syntaxError = fakes::FakeSyntaxError{};
        factory_.library->define(u"s" + decimalText(static_cast<std::int64_t>(index)),
                                 std::move(fake));
    }

    // Actions run in order, and one that throws ends the list, so the actions after it leave no
    // trace in the log.
    void act(fakes::FakeRun& run, const Actions& actions) {
        for (const Action& a : actions) act(run, a);
    }

    void act(fakes::FakeRun& run, const Action& a) {
        switch (a.kind) {
            case ActionKind::SetAnswer:
                run.answerMember() = a.a;
                break;
            case ActionKind::SetComplete:
                run.completeMember() = a.a;
                break;
            case ActionKind::SetReply:
                switch (a.which) {
                    case 0:
                        run.commandInfo().sResult = a.a;
                        break;
                    case 1:
                        run.commandInfo().complete = a.a;
                        break;
                    case 2:
                        run.rNotify().sTextToSend = a.a;
                        break;
                    default:
                        run.rNotify().complete = a.a;
                        break;
                }
                break;
            case ActionKind::Publishing:
                run.helper().publishing = a.flag;
                break;
            case ActionKind::ComCount:
                run.helper().comCount = a.number;
                break;
            case ActionKind::TagCount:
                run.helper().tagCount = a.number;
                break;
            case ActionKind::AddCommand:
                run.helper().AddCommand(a.a, a.b, a.c);
                break;
            case ActionKind::AddCommand2:
                run.helper().AddCommand(a.a, a.b);
                break;
            case ActionKind::AddTag:
                run.helper().AddTag(a.a, a.b);
                break;
            case ActionKind::Get:
                get(run.helper(), a.which, a.number);
                break;
            case ActionKind::Raise:
                run.raise(a.number, a.a);
            case ActionKind::WriteArg:
                // The check has to come first because the next line indexes without one. With a
                // single argument, which 0 writes it and which 1 raises the error.
                if (a.which >= run.args.size()) run.raise(9, u"Subscript out of range");
                run.args[a.which] = a.a;
                break;
            case ActionKind::RecordArgs: {
                std::string line = "args";
                for (const Text& arg : run.args) line += " " + logText(arg);
                log.push_back(line);
                break;
            }
            case ActionKind::DoMsg:
                run.helper().DoMsg(a.a);
                break;
            case ActionKind::ArmNested:
                // Arming only stores the call; it runs when a message box opens. A nested call can
                // run scripts that arm another, so the depth test is what bounds the recursion: at
                // kMaxCallDepth the action does nothing. The depth is tested when arming, not when
                // the box opens.
                if (depth_ < kMaxCallDepth) {
                    // The pointer goes to an element of the program's own list, which outlives the
                    // stored function.
                    const HostCall* call = &program_.nested[static_cast<std::size_t>(a.nested)];
                    boxes.whileOpen = [this, call] { hostCall(*call); };
                }
                break;
            case ActionKind::Toast:
                log.push_back("toast " +
                              std::to_string(run.helper().DisplayToast(a.a, a.b, u"", a.flag)));
                break;
            case ActionKind::SetName:
                log.push_back("name " + std::to_string(run.helper().SetNewName(a.a)));
                break;
            // Logs the current value of each member that the setting actions can change, so a
            // write that was lost or carried over shows up as a difference from the model.
            case ActionKind::ReadMembers: {
                const Helper& h = run.helper();
                log.push_back(
                    "members " + std::to_string(h.publishing) + " " + std::to_string(h.comCount) +
                    " " + std::to_string(h.tagCount) + " " + logText(run.commandInfo().sResult) +
                    " " + logText(run.commandInfo().complete) + " " +
                    logText(run.rNotify().sTextToSend) + " " + logText(run.rNotify().complete));
                break;
            }
            default:
                break;
        }
    }

    // Reads one table entry as a script would: which 0 to 2 choose a command's name, value or
    // help, 3 a tag's name, and anything else a tag's value.
    void get(const Helper& h, std::uint8_t which, std::int32_t entry) {
        const std::string what = "get " + std::to_string(which) + " " + std::to_string(entry);
        try {
            Text value;
            switch (which) {
                case 0:
                    value = h.GetCommandName(entry);
                    break;
                case 1:
                    value = h.GetCommandValue(entry);
                    break;
                case 2:
                    value = h.GetCommandHelp(entry);
                    break;
                case 3:
                    value = h.GetTagName(entry);
                    break;
                default:
                    value = h.GetTagValue(entry);
                    break;
            }
            log.push_back(what + " = " + logText(value));
        } catch (const Failure& failure) {
            log.push_back(what + " err " + std::to_string(failure.number()));
            // The error is logged and then passed on, so for the script it remains an unhandled
            // run-time error: act() does not catch it and the remaining actions are skipped.
            throw;
        }
    }

    const Program& program_;
    fakes::FakeEngineFactory factory_;
    fakes::FakeRegistry registry_;
    fakes::FakeWindowMessages windows_;
    ScriptFiles files_;
    fakes::FakeCodePage codePage_;
    // Members are initialized in declaration order, so boxes and windows_ must stand above this
    // line and all the fakes above plugs_, which is built from them. Destruction runs in reverse
    // and drops the reference in plugs_ before the fakes go away.
    fakes::PlainScriptObjectFactory objects_{HelperServices{boxes, windows_}};
    // The COM object's reference, for the whole run.
    std::shared_ptr<plugin::PlugCore> plugs_ = std::make_shared<plugin::PlugCore>(
        PluginPlatform{factory_, boxes, registry_, windows_, files_, codePage_, objects_});
    std::shared_ptr<fakes::FakeHostObject> messenger_ = fakes::FakeHostObject::make(true);
    std::shared_ptr<fakes::FakeHostObject> stranger_ = fakes::FakeHostObject::make(false);
    int depth_ = 0;
};

std::string boxLine(const Text& text, const Text& title, std::uint32_t style) {
    return logText(text) + " title " + logText(title) + " style " + std::to_string(style);
}

// Both sides agree on everything observed so far.
void compare(const RealPlugin& real, const PluginModel& model, const char* when) {
    // Going up to the longer log catches an extra entry on either side. With 5 real entries and 4
    // in the model, entry 4 is reported against <nothing>. Each comparison starts again from the
    // first entry.
    const std::size_t n = std::max(real.log.size(), model.log.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string got = i < real.log.size() ? real.log[i] : "<nothing>";
        const std::string want = i < model.log.size() ? model.log[i] : "<nothing>";
        if (got != want)
            mismatch(when, "log entry " + std::to_string(i) + "\n  got      " + got +
                               "\n  expected " + want);
    }
    const auto& shown = real.boxes.shown;
    const std::size_t m = std::max(shown.size(), model.boxes.size());
    for (std::size_t i = 0; i < m; ++i) {
        // Boxes present on both sides are compared first, so a difference in content is reported
        // before one in number: with 3 shown and 2 expected, the count is reported at i = 2. The
        // code below indexes both lists at i and relies on mismatch() not returning.
        if (i >= shown.size() || i >= model.boxes.size())
            mismatch(when, "box " + std::to_string(i) + ": " + std::to_string(shown.size()) +
                               " boxes shown, expected " + std::to_string(model.boxes.size()) +
                               "\n  last shown " +
                               (shown.empty() ? std::string("<none>")
                                              : boxLine(shown.back().text, shown.back().title,
                                                        shown.back().style)));
        const ModelBox& want = model.boxes[i];
        const fakes::ShownBox& got = shown[i];
        // A loose box must match in style and in the Error: prefix; the rest of its text and its
        // title are not compared.
        const bool same = want.loose ? got.text.starts_with(u"Error: ") && got.style == want.style
                                     : got.text == want.text && got.title == want.title &&
                                           got.style == want.style;
        if (!same)
            mismatch(when, "box " + std::to_string(i) + "\n  got      " +
                               boxLine(got.text, got.title, got.style) + "\n  expected " +
                               boxLine(want.text, want.title, want.style) +
                               (want.loose ? " (text prefix only)" : ""));
    }
}

}  // namespace
}  // namespace tessarin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarin::fuzzing;
    FuzzInput in(data, size);
    // Model and plug-in both refer to this one program, so it is declared before them and
    // destroyed after them.
    const Program program = readProgram(in);
    PluginModel model(program);
    RealPlugin real(program);
    // State carries over from call to call on both sides. Comparing after each call ties a
    // difference to the first host call that shows it, before later calls can bury it.
    for (const HostCall& call : program.calls) {
        real.hostCall(call);
        model.hostCall(call);
        compare(real, model, "host call");
    }
    // The whole table as the host reads it.
    const tessarin::fuzzing::HelperModel& table = model.table();
    // The scan uses ordinary host calls on both sides, so table contents that no earlier call read
    // are compared as well. The limits come from the model's table.
    for (int kind = 0; kind < 2; ++kind) {
        const std::int64_t bound = kind == 0 ? table.commands.bound : table.tags.bound;
        // The range takes in one index below and one above the table, where the error paths lie: a
        // bound of 3 gives -1 to 4, and a bound of 100 stops at 40. The 64-bit type keeps bound +
        // 1 from overflowing when a script has set a very large count.
        for (std::int64_t i = -1; i <= bound + 1 && i <= 40; ++i) {
            HostCall call;
            call.kind = kind == 0 ? CallKind::CommandInfo : CallKind::TagInfo;
            call.index = static_cast<std::int32_t>(i);
            real.hostCall(call);
            model.hostCall(call);
        }
    }
    // One comparison after both scans is enough, since each log line names its kind and index.
    compare(real, model, "final table scan");
    if (std::getenv("FUZZ_TRACE")) {  // what an input did, for reading a finding
        for (const std::string& line : real.log) std::fprintf(stderr, "  %s\n", line.c_str());
        for (const auto& box : real.boxes.shown)
            std::fprintf(stderr, "  box %s\n", boxLine(box.text, box.title, box.style).c_str());
    }
    // A difference is reported through mismatch() or expect(), never through the return value.
    return 0;
}
