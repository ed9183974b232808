// A scriptable stand-in for the Script Control: engines, module collections, modules and the
// error object, behaving as the control does for every operation the plug-in uses, and
// recording every call in order.
//
// Scripts are C++. A script text is read line by line; each non-empty line names a script
// defined in the FakeScriptLibrary (unknown lines are ignored, as comments would be). The
// procedures of all lines of one text go into the module the text is added to, and their
// top-level actions run right after, as statements at the top level of a script do:
//
//     factory.library->define(u"claim-hello",
//         {{u"ParseCommand", steps::claim(u"hello")}});
//     factory.library->defineSyntaxError(u"broken");
//
// A procedure gets a FakeRun: the objects the engine was given by name, its arguments (by
// reference: what it writes there the caller sees, except in a language that passes them by
// value, as JScript does), and raise() for a script run-time error.
// A Failure thrown by the procedure (a Helper method failing, say) becomes a run-time error
// of the script, as it would in a real engine; any other exception passes through unchanged.
//
// Script errors set the error object and raise the Error event inside the failing call; with
// `eventsRefused` the engine instead calls the handler itself right after every failing call
// whose error object then holds an error, as the platform's engine does where the control
// refuses the event connection. A missing procedure fails with the error object left alone.
// tests/contract holds what the fake and the real control must both do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/script_engine.h"
#include "platform/script_object.h"
#include "scriptobjects/command_tag_cls.h"
#include "scriptobjects/helper.h"
#include "scriptobjects/rnotify_cls.h"

namespace tessarin::fakes {

class FakeEngineCore;

// How a language words its errors.
struct FakeDialect {
    Text compileSource;  // e.g. "Microsoft VBScript compilation error"
    Text runtimeSource;  // e.g. "Microsoft VBScript runtime error"
    // A procedure gets copies of the arguments: what it writes there the caller never sees.
    bool argumentsByValue = false;
};

// The default languages: "vbscript", "jscript", "perlscript", "python" (keys lower case).
std::map<Text, FakeDialect> standardLanguages();

// A script run-time error as a procedure raises it. No source means the language's run-time
// source.
struct FakeScriptError {
    std::int32_t number = 0;
    Text description;
    std::optional<Text> source;
    Text text;
    std::int32_t line = 0;
    std::int32_t column = 0;
};

// What a running procedure (or top-level action) sees.
struct FakeRun {
    FakeEngineCore& engine;
    const Text& procedure;   // empty for top-level actions
    const Text& moduleName;  // "Global" for the engine's global module
    ScriptArguments& args;

    // The object added under this name (compared without regard to case); a Failure when
    // there is none.
    ScriptObjectPtr object(const Text& name) const;
    Helper& helper() const;
    CommandTagCls& commandInfo() const;
    rNotifyCls& rNotify() const;
    // The reply object's members for the procedure being run: RNotify for "ReceiveNotify",
    // CommandInfo for everything else.
    Text& answerMember() const;
    Text& completeMember() const;

    [[noreturn]] void raise(FakeScriptError error) const;
    [[noreturn]] void raise(std::int32_t number, Text description) const;
};

using FakeProcedure = std::function<void(FakeRun&)>;

struct FakeSyntaxError {
    std::int32_t number = 1002;
    Text description = u"Syntax error";
    std::int32_t line = 1;
    std::int32_t column = 0;
};

struct FakeScript {
    std::map<Text, FakeProcedure> procedures;  // names compared exactly
    FakeProcedure atLoad;                      // top-level statements; may be empty
    std::optional<FakeSyntaxError> syntaxError;
};

class FakeScriptLibrary {
  public:
    void define(const Text& line, FakeScript script) { scripts_[line] = std::move(script); }
    void define(const Text& line, std::map<Text, FakeProcedure> procedures) {
        define(line, FakeScript{std::move(procedures), {}, {}});
    }
    void defineSyntaxError(const Text& line, FakeSyntaxError error = {}) {
        define(line, FakeScript{{}, {}, error});
    }
    const FakeScript* find(const Text& line) const {
        auto it = scripts_.find(line);
        return it == scripts_.end() ? nullptr : &it->second;
    }

  private:
    std::map<Text, FakeScript> scripts_;
};

// Building blocks for procedures, enough to assemble scripts from a list of actions.
namespace steps {
FakeProcedure sequence(std::vector<FakeProcedure> actions);
FakeProcedure answer(Text text);       // answer member only
FakeProcedure setComplete(Text text);  // complete member only
FakeProcedure claim(Text text);        // answer, then complete = "true"
FakeProcedure addCommand(Text name, Text value, Text help);
FakeProcedure addTag(Text name, Text value);
FakeProcedure raise(std::int32_t number, Text description);
FakeProcedure writeArgument(std::size_t index, Text value);
FakeProcedure recordArguments(std::shared_ptr<std::vector<ScriptArguments>> sink);
FakeProcedure call(std::function<void()> action);  // anything else, e.g. a nested host call
}  // namespace steps

struct FakeModuleState {
    Text name;
    std::vector<Text> code;  // every text added, in order
    std::map<Text, FakeProcedure> procedures;
};

// The state and behaviour of one engine; shared by the engine object, its collection, its
// modules and its error object, and kept by the factory for inspection.
class FakeEngineCore : public std::enable_shared_from_this<FakeEngineCore> {
  public:
    FakeEngineCore(int id, std::shared_ptr<FakeScriptLibrary> library,
                   std::map<Text, FakeDialect> languages,
                   std::shared_ptr<std::vector<std::string>> sharedLog, bool eventsRefused);

    const int id;
    std::vector<std::string> calls;  // this engine's operations, in order
    bool eventsRefused;
    bool alive = true;  // false once the plug-in released the engine object
    // Runs before every operation with its log entry; may throw to make the operation fail.
    std::function<void(const std::string& call)> beforeCall;

    // Inspection.
    const std::optional<Text>& language() const { return language_; }
    bool allowUI() const { return allowUI_; }
    std::vector<Text> objectNames() const;
    const std::vector<std::shared_ptr<FakeModuleState>>& modules() const { return modules_; }
    const FakeScriptError& currentError() const { return error_; }
    bool handlerConnected() const { return static_cast<bool>(handler_); }
    int errorEventsRaised() const { return eventsRaised_; }

    // The operations, as the engine objects forward them. A null module is the global one,
    // reached through the engine as a whole.
    void setLanguage(const Text& language);
    void reset();
    void setAllowUI(bool allow);
    void addObject(const Text& name, const ScriptObjectPtr& object, bool addMembers);
    void addCode(const std::shared_ptr<FakeModuleState>& module, const Text& code);
    void run(const std::shared_ptr<FakeModuleState>& module, const Text& procedure,
             ScriptArguments& arguments);
    void getModules();
    std::int32_t count();
    std::shared_ptr<FakeModuleState> item(std::int32_t position);
    std::shared_ptr<FakeModuleState> add(const Text& name);
    std::vector<std::shared_ptr<FakeModuleState>> enumerate();
    void connect(ScriptEngine::ErrorHandler handler);
    void disconnect();
    void getError();
    // Error object reads; `what` is "description", "text", "number", ...
    void errorRead(const char* what);
    void clearError();
    void released();

    ScriptObjectPtr namedObject(const Text& name) const;
    const FakeDialect& dialect() const { return dialect_; }

  private:
    // Runs an operation as the control does: the beforeCall hook, the record, and on failure
    // the handler call of an engine whose events are refused.
    template <typename Operation>
    auto operation(const std::string& call, Operation&& op) -> decltype(op());
    void log(const std::string& call);
    [[noreturn]] void scriptError(FakeScriptError error, const Text& defaultSource);
    void requireLanguage() const;
    void raiseEvent();
    void runProcedure(const FakeProcedure& procedure, const Text& name,
                      const std::shared_ptr<FakeModuleState>& module, ScriptArguments& args);

    std::shared_ptr<FakeScriptLibrary> library_;
    std::map<Text, FakeDialect> languages_;
    std::shared_ptr<std::vector<std::string>> sharedLog_;
    std::optional<Text> language_;
    FakeDialect dialect_;
    bool allowUI_ = false;
    std::vector<std::pair<Text, ScriptObjectPtr>> objects_;
    std::vector<std::shared_ptr<FakeModuleState>> modules_;
    FakeScriptError error_;
    ScriptEngine::ErrorHandler handler_;
    int eventsRaised_ = 0;
};

// Creates engines; can be told to fail the n-th creation; keeps every engine's state.
class FakeEngineFactory : public ScriptEngineFactory {
  public:
    FakeEngineFactory();
    ScriptEnginePtr create() override;

    std::shared_ptr<FakeScriptLibrary> library;
    std::map<Text, FakeDialect> languages;  // known to engines created from now on
    bool eventsRefused = false;             // for engines created from now on
    int failCreation = 0;                   // 1-based number of the create() call to fail
    bool failEveryCreation = false;         // as when the Script Control is not installed
    std::function<void(FakeEngineCore&)> onCreate;

    // Every call of every engine as "E<id>.<call>", and "E<id>.released".
    std::shared_ptr<std::vector<std::string>> log;
    std::vector<std::shared_ptr<FakeEngineCore>> made;
    int creations = 0;

    FakeEngineCore& engine(std::size_t index) { return *made.at(index); }
};

// A host object: the messenger (it offers the messenger interface) or any other object.
class FakeHostObject : public HostObject {
  public:
    explicit FakeHostObject(bool isMessenger = true) : isMessenger_(isMessenger) {}
    ScriptObjectPtr messengerInterface() override {
        if (!isMessenger_) return nullptr;
        return std::static_pointer_cast<ScriptObject>(self_.lock());
    }
    static std::shared_ptr<FakeHostObject> make(bool isMessenger = true) {
        auto object = std::make_shared<FakeHostObject>(isMessenger);
        object->self_ = object;
        return object;
    }

  private:
    bool isMessenger_;
    std::weak_ptr<FakeHostObject> self_;
};

}  // namespace tessarin::fakes
