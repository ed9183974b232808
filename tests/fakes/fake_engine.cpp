#include "fakes/fake_engine.h"

#include <optional>
#include <utility>

#include "fakes/ascii_case.h"

namespace tessarin::fakes {

namespace {

// Marks failures of the control itself, as opposed to script errors, which carry a source of the
// language or of the script.
constexpr char16_t kControlSource[] = u"ScriptControl";

std::string narrow(const Text& text) {
    return asciiOnly(text);
}

// For a call the control refuses, such as running a missing procedure. Unlike scriptError, this
// neither fills the error object nor raises the event.
Failure controlFailure(std::int32_t number, Text description) {
    return Failure(number, std::move(description), kControlSource);
}

// Splits at CR and at LF and drops empty lines, so CR LF counts as one break and "a\r\n\r\nb"
// gives two lines.
std::vector<Text> linesOf(const Text& code) {
    std::vector<Text> lines;
    Text current;
    for (char16_t c : code) {
        if (c == u'\r' || c == u'\n') {
            if (!current.empty()) lines.push_back(std::move(current));
            // A moved-from text has an unspecified value, so it is cleared before the next line is
            // collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// ---- The objects the plug-in holds -------------------------------------------------------

// The fake control throws its failures; a run hands them over as the interface asks.
bool runThrough(FakeEngineCore& core, const std::shared_ptr<FakeModuleState>& module,
                const Text& procedure, ScriptArguments& arguments,
                std::optional<Failure>* failure) noexcept {
    // Nothing may leave this function, since an exception out of a noexcept function ends the
    // program.
    try {
        core.run(module, procedure, arguments);
        return true;
    } catch (...) {
        // Without a place for the failure, the caller learns only that the run failed.
        if (!failure) return false;
        try {
            // Throws the current exception again to sort it by type: a Failure is handed over as
            // it is, and anything else becomes an out-of-memory failure.
            throw;
        } catch (const Failure& thrown) {
            failure->emplace(thrown);
        } catch (...) {
            failure->emplace(outOfMemory());
        }
        return false;
    }
}

// Shares the module's state with the core. After a reset the handle still reaches its old module,
// though the collection no longer lists it.
class FakeModule : public ScriptModule {
  public:
    FakeModule(std::shared_ptr<FakeEngineCore> core, std::shared_ptr<FakeModuleState> state)
        : core_(std::move(core)), state_(std::move(state)) {}
    Text name() override { return state_->name; }
    void addCode(const Text& code) override { core_->addCode(state_, code); }
    bool runProcedure(const Text& procedure, ScriptArguments& arguments,
                      std::optional<Failure>* failure) noexcept override {
        return runThrough(*core_, state_, procedure, arguments, failure);
    }

  private:
    std::shared_ptr<FakeEngineCore> core_;
    std::shared_ptr<FakeModuleState> state_;
};

// Keeps no list of its own: each call asks the core, so a collection fetched earlier sees modules
// added later.
class FakeModules : public ModuleCollection {
  public:
    explicit FakeModules(std::shared_ptr<FakeEngineCore> core) : core_(std::move(core)) {}
    std::int32_t count() override { return core_->count(); }
    ScriptModulePtr item(std::int32_t position) override { return wrap(core_->item(position)); }
    ScriptModulePtr add(const Text& name) override { return wrap(core_->add(name)); }
    std::vector<ScriptModulePtr> enumerate() override {
        std::vector<ScriptModulePtr> out;
        for (auto& state : core_->enumerate()) out.push_back(wrap(state));
        return out;
    }

  private:
    // Makes a new handle each time; two handles to one module are different objects over the same
    // state.
    ScriptModulePtr wrap(std::shared_ptr<FakeModuleState> state) {
        return std::make_shared<FakeModule>(core_, std::move(state));
    }
    std::shared_ptr<FakeEngineCore> core_;
};

// A view of the core's current error: a handle fetched before an error shows it afterwards, and
// clearing through one handle clears it for all.
class FakeErrorObject : public ScriptErrorObject {
  public:
    explicit FakeErrorObject(std::shared_ptr<FakeEngineCore> core) : core_(std::move(core)) {}
    Text description() override { return read("description").description; }
    Text text() override { return read("text").text; }
    std::int32_t number() override { return read("number").number; }
    std::int32_t line() override { return read("line").line; }
    std::int32_t column() override { return read("column").column; }
    Text source() override { return read("source").source.value_or(Text()); }
    void clear() override { core_->clearError(); }

  private:
    const FakeScriptError& read(const char* what) {
        // Logged before the value is taken, so a test's beforeCall can still change the error or
        // make the read fail.
        core_->errorRead(what);
        return core_->currentError();
    }
    std::shared_ptr<FakeEngineCore> core_;
};

class FakeEngine : public ScriptEngine {
  public:
    explicit FakeEngine(std::shared_ptr<FakeEngineCore> core) : core_(std::move(core)) {}
    // The release is tied to this handle and not to the core, which module, collection and error
    // handles may keep alive for longer.
    ~FakeEngine() override { core_->released(); }
    void setLanguage(const Text& language) override { core_->setLanguage(language); }
    void reset() override { core_->reset(); }
    void setAllowUI(bool allow) override { core_->setAllowUI(allow); }
    void addObject(const Text& name, const ScriptObjectPtr& object, bool addMembers) override {
        core_->addObject(name, object, addMembers);
    }
    ModuleCollectionPtr modules() override {
        core_->getModules();
        return std::make_shared<FakeModules>(core_);
    }
    // A null module stands for the global one, here and in runProcedure.
    void addCode(const Text& code) override { core_->addCode(nullptr, code); }
    bool runProcedure(const Text& procedure, ScriptArguments& arguments,
                      std::optional<Failure>* failure) noexcept override {
        return runThrough(*core_, nullptr, procedure, arguments, failure);
    }
    ScriptErrorObjectPtr error() override {
        core_->getError();
        return std::make_shared<FakeErrorObject>(core_);
    }
    void connectErrorEvent(ErrorHandler handler) override { core_->connect(std::move(handler)); }
    void disconnectErrorEvent() override { core_->disconnect(); }

  private:
    std::shared_ptr<FakeEngineCore> core_;
};

}  // namespace

// The keys are lower case because setLanguage looks up the lower-cased name. The third value, set
// for JScript, makes a run work on copies of the arguments.
std::map<Text, FakeDialect> standardLanguages() {
    return {
        {u"vbscript",
         {u"Microsoft VBScript compilation error", u"Microsoft VBScript runtime error"}},
        {u"jscript",
         {u"Microsoft JScript compilation error", u"Microsoft JScript runtime error", true}},
        {u"perlscript", {u"PerlScript compilation error", u"PerlScript runtime error"}},
        {u"python", {u"Python compilation error", u"Python runtime error"}},
    };
}

// ---- FakeRun ------------------------------------------------------------------------------

ScriptObjectPtr FakeRun::object(const Text& name) const {
    ScriptObjectPtr found = engine.namedObject(name);
    // Thrown from within a procedure, this reaches runProcedure and becomes a run-time error of
    // the script.
    if (!found) throw runtimeFailure(kErrObjectRequired, u"'" + name + u"'");
    return found;
}

namespace {
template <typename T>
T& objectAs(const FakeRun& run, const Text& name) {
    // A missing object has already thrown in object(), so null means the wrong type. The returned
    // reference is good only while the engine holds the object.
    auto* typed = dynamic_cast<T*>(run.object(name).get());
    if (!typed) throw runtimeFailure(kErrNoSuchMember);
    return *typed;
}
}  // namespace

Helper& FakeRun::helper() const {
    return objectAs<Helper>(*this, u"Helper");
}
CommandTagCls& FakeRun::commandInfo() const {
    return objectAs<CommandTagCls>(*this, u"CommandInfo");
}
rNotifyCls& FakeRun::rNotify() const {
    return objectAs<rNotifyCls>(*this, u"RNotify");
}

// ReceiveNotify answers through RNotify; a procedure of any other name, including top-level code
// with its empty name, answers through CommandInfo.
Text& FakeRun::answerMember() const {
    return procedure == u"ReceiveNotify" ? rNotify().sTextToSend : commandInfo().sResult;
}
Text& FakeRun::completeMember() const {
    return procedure == u"ReceiveNotify" ? rNotify().complete : commandInfo().complete;
}

// Ends the procedure at once; runProcedure catches the error and adds the language's source if
// none was given.
void FakeRun::raise(FakeScriptError error) const {
    throw error;
}
// The source stays unset, so the language's run-time source is used; line and column are 0.
void FakeRun::raise(std::int32_t number, Text description) const {
    raise(FakeScriptError{number, std::move(description), {}, {}, 0, 0});
}

// ---- steps -------------------------------------------------------------------------------

namespace steps {

// The steps share one run, so a later step sees arguments changed by an earlier one. A step that
// raises ends the sequence.
FakeProcedure sequence(std::vector<FakeProcedure> actions) {
    return [actions = std::move(actions)](FakeRun& run) {
        for (const auto& action : actions) action(run);
    };
}
FakeProcedure answer(Text text) {
    return [text = std::move(text)](FakeRun& run) { run.answerMember() = text; };
}
FakeProcedure setComplete(Text text) {
    return [text = std::move(text)](FakeRun& run) { run.completeMember() = text; };
}
// Sets the answer first and then marks the command or notification complete with the text "true".
FakeProcedure claim(Text text) {
    return sequence({answer(std::move(text)), setComplete(u"true")});
}
FakeProcedure addCommand(Text name, Text value, Text help) {
    return [=](FakeRun& run) { run.helper().AddCommand(name, value, help); };
}
FakeProcedure addTag(Text name, Text value) {
    return [=](FakeRun& run) { run.helper().AddTag(name, value); };
}
FakeProcedure raise(std::int32_t number, Text description) {
    return [=](FakeRun& run) { run.raise(number, description); };
}
FakeProcedure writeArgument(std::size_t index, Text value) {
    return [=](FakeRun& run) {
        // raise throws, so an index past the end never reaches the assignment.
        if (index >= run.args.size())
            run.raise(kErrSubscriptOutOfRange, runtimeErrorText(kErrSubscriptOutOfRange));
        run.args[index] = value;
    };
}
// Stores a copy of the arguments as they are at this step; later writes to them do not change the
// record.
FakeProcedure recordArguments(std::shared_ptr<std::vector<ScriptArguments>> sink) {
    return [sink = std::move(sink)](FakeRun& run) { sink->push_back(run.args); };
}
FakeProcedure call(std::function<void()> action) {
    return [action = std::move(action)](FakeRun&) { action(); };
}

}  // namespace steps

// ---- FakeEngineCore -----------------------------------------------------------------------

FakeEngineCore::FakeEngineCore(int id, std::shared_ptr<FakeScriptLibrary> library,
                               std::map<Text, FakeDialect> languages,
                               std::shared_ptr<std::vector<std::string>> sharedLog, bool refused)
    : id(id),
      eventsRefused(refused),
      library_(std::move(library)),
      languages_(std::move(languages)),
      sharedLog_(std::move(sharedLog)) {
    // The global module is there from the start and comes first; addCode and run rely on front()
    // for it.
    modules_.push_back(std::make_shared<FakeModuleState>(FakeModuleState{u"Global", {}, {}}));
}

// The engine's own list has the bare call, and the shared log puts the engine in front, as in
// "E1.reset", so the order of calls across engines can be checked.
void FakeEngineCore::log(const std::string& call) {
    calls.push_back(call);
    if (sharedLog_) sharedLog_->push_back("E" + std::to_string(id) + "." + call);
}

template <typename Operation>
auto FakeEngineCore::operation(const std::string& call, Operation&& op) -> decltype(op()) {
    // Logged before anything can fail, so refused calls appear in the log too.
    log(call);
    try {
        // Inside the try, so an exception from the test's hook is treated like a failure of the
        // call itself.
        if (beforeCall) beforeCall(call);
        return op();
    } catch (...) {
        // Where the event connection was refused the engine reports the error itself, after
        // the failure's details were taken (they are in the exception being thrown).
        if (eventsRefused && error_.number != 0) raiseEvent();
        throw;
    }
}

std::vector<Text> FakeEngineCore::objectNames() const {
    std::vector<Text> names;
    for (const auto& [name, object] : objects_) names.push_back(name);
    return names;
}

// Ignores ASCII letter case, so "rec" finds "Rec". Returns null for an unknown name and leaves it
// to the caller whether that is an error.
ScriptObjectPtr FakeEngineCore::namedObject(const Text& name) const {
    for (const auto& [known, object] : objects_)
        if (lowerAscii(known) == lowerAscii(name)) return object;
    return nullptr;
}

void FakeEngineCore::requireLanguage() const {
    if (!language_)
        throw controlFailure(kErrInvalidProcedureCall, u"The Language property has not been set");
}

void FakeEngineCore::raiseEvent() {
    // Counted before looking for a handler, so an event nobody listens to counts as well.
    ++eventsRaised_;
    if (!handler_) return;
    const ScriptEngine::ErrorHandler handler = handler_;  // may be replaced while it runs
    try {
        handler();
    } catch (...) {
        // The control drops whatever an event sink returns.
    }
}

void FakeEngineCore::scriptError(FakeScriptError error, const Text& defaultSource) {
    if (!error.source) error.source = defaultSource;
    // Stored before the event, because the handler reads it from the error object. The failure is
    // built from the local copy and keeps its details even if the handler clears the stored error.
    error_ = error;
    const Failure failure(error.number, error.description, *error.source);
    // With events refused, operation() raises the event instead, once the failure is on its way
    // out.
    if (!eventsRefused) raiseEvent();
    throw failure;
}

void FakeEngineCore::setLanguage(const Text& language) {
    operation("setLanguage(" + narrow(language) + ")", [&] {
        // An unknown language throws before either member is written, so the earlier language
        // stays in force.
        auto it = languages_.find(lowerAscii(language));
        if (it == languages_.end()) throw controlFailure(-2147221005, u"Invalid class string");
        language_ = language;
        dialect_ = it->second;
    });
}

void FakeEngineCore::reset() {
    operation("reset", [&] {
        objects_.clear();
        modules_.clear();
        // Replaced at once, since the core needs a first module. The language, the event handler
        // and the UI setting survive a reset.
        modules_.push_back(std::make_shared<FakeModuleState>(FakeModuleState{u"Global", {}, {}}));
        error_ = {};
    });
}

void FakeEngineCore::setAllowUI(bool allow) {
    operation(std::string("setAllowUI(") + (allow ? "true" : "false") + ")",
              [&] { allowUI_ = allow; });
}

void FakeEngineCore::addObject(const Text& name, const ScriptObjectPtr& object, bool addMembers) {
    operation("addObject(" + narrow(name) + "," + (addMembers ? "true" : "false") + ")", [&] {
        requireLanguage();
        if (!object) throw controlFailure(-2147024809, u"Invalid argument");
        // Names differing only in ASCII letter case are duplicates: "rec" is refused once "Rec" is
        // there.
        if (namedObject(name))
            throw controlFailure(
                457, u"This key is already associated with an element of this collection");
        objects_.emplace_back(name, object);
    });
}

void FakeEngineCore::addCode(const std::shared_ptr<FakeModuleState>& module, const Text& code) {
    const auto target = module ? module : modules_.front();
    const std::string call = module ? "module(" + narrow(module->name) + ").addCode" : "addCode";
    operation(call, [&] {
        requireLanguage();
        // Recorded before the check, so the module's code also lists text that turns out to have a
        // syntax error.
        target->code.push_back(code);
        std::vector<const FakeScript*> scripts;
        std::int32_t lineNumber = 0;
        // Goes through all lines before defining anything: if the second line names a broken
        // script, the procedures of the first are not added either. Lines the library does not
        // know are passed over.
        for (const Text& line : linesOf(code)) {
            ++lineNumber;
            const FakeScript* script = library_ ? library_->find(line) : nullptr;
            if (!script) continue;
            if (script->syntaxError) {
                const FakeSyntaxError& bad = *script->syntaxError;
                scriptError({bad.number, bad.description, {}, line, bad.line, bad.column},
                            dialect_.compileSource);
            }
            scripts.push_back(script);
        }
        // A procedure replaces an earlier one of the same name in the module.
        for (const FakeScript* script : scripts)
            for (const auto& [name, procedure] : script->procedures)
                target->procedures[name] = procedure;
        // Copied: a top-level action may redefine the library's scripts.
        std::vector<FakeProcedure> atLoad;
        for (const FakeScript* script : scripts)
            if (script->atLoad) atLoad.push_back(script->atLoad);
        ScriptArguments none;
        // Run after all procedures of this code are in place, with an empty name and no arguments.
        // An error here is thrown from addCode, but the procedures stay defined.
        for (const FakeProcedure& action : atLoad) runProcedure(action, Text(), target, none);
    });
}

void FakeEngineCore::runProcedure(const FakeProcedure& procedure, const Text& name,
                                  const std::shared_ptr<FakeModuleState>& module,
                                  ScriptArguments& args) {
    // The run works on the caller's args, so what a procedure writes there is seen by whoever
    // passed them.
    FakeRun run{*this, name, module->name, args};
    try {
        procedure(run);
    } catch (const FakeScriptError& error) {
        scriptError(error, dialect_.runtimeSource);
    } catch (const Failure& failure) {
        // A failing object method reaches the script as a run-time error.
        scriptError({failure.number(), failure.description(), failure.source(), {}, 0, 0},
                    dialect_.runtimeSource);
    }
}

void FakeEngineCore::run(const std::shared_ptr<FakeModuleState>& module, const Text& procedure,
                         ScriptArguments& arguments) {
    // This pointer keeps the module alive to the end of the run, even if the script resets the
    // engine.
    const auto target = module ? module : modules_.front();
    const std::string call = (module ? "module(" + narrow(module->name) + ")." : std::string()) +
                             "run(" + narrow(procedure) + ")";
    operation(call, [&] {
        requireLanguage();
        auto it = target->procedures.find(procedure);
        // A failure of the control and not of a script: the error object stays as it was and no
        // error is stored for it.
        if (it == target->procedures.end())
            throw controlFailure(kErrNoSuchMember, runtimeErrorText(kErrNoSuchMember));
        const FakeProcedure copy = it->second;  // the module may be reset while it runs
        if (dialect_.argumentsByValue) {
            // The copies are dropped after the run, so the caller's arguments stay unchanged. In
            // the other branch, writes made before an error remain.
            ScriptArguments copies = arguments;
            runProcedure(copy, procedure, target, copies);
        } else {
            runProcedure(copy, procedure, target, arguments);
        }
    });
}

// Does nothing but pass through operation(), so that fetching the collection is logged and a test
// can make it fail.
void FakeEngineCore::getModules() {
    operation("modules", [] {});
}

std::int32_t FakeEngineCore::count() {
    return operation("modules.count", [&] { return static_cast<std::int32_t>(modules_.size()); });
}

std::shared_ptr<FakeModuleState> FakeEngineCore::item(std::int32_t position) {
    return operation("modules.item(" + std::to_string(position) + ")", [&] {
        // Positions count from 1: with three modules, 1 to 3 are valid and give entries 0 to 2,
        // while 0 and 4 throw.
        if (position < 1 || position > static_cast<std::int32_t>(modules_.size()))
            throw controlFailure(kErrSubscriptOutOfRange,
                                 runtimeErrorText(kErrSubscriptOutOfRange));
        return modules_[position - 1];
    });
}

std::shared_ptr<FakeModuleState> FakeEngineCore::add(const Text& name) {
    return operation("modules.add(" + narrow(name) + ")", [&] {
        // Compared without ASCII letter case and including the first module, so "global" is
        // refused as well.
        for (const auto& module : modules_)
            if (lowerAscii(module->name) == lowerAscii(name))
                throw controlFailure(
                    457, u"This key is already associated with an element of this collection");
        auto module = std::make_shared<FakeModuleState>(FakeModuleState{name, {}, {}});
        modules_.push_back(module);
        return module;
    });
}

std::vector<std::shared_ptr<FakeModuleState>> FakeEngineCore::enumerate() {
    // Returns a copy of the list, so adding modules or resetting while a caller walks through it
    // does not disturb the walk.
    return operation("modules.enumerate", [&] { return modules_; });
}

void FakeEngineCore::connect(ScriptEngine::ErrorHandler handler) {
    // Replaces an earlier handler. One that is running finishes, because raiseEvent calls its own
    // copy.
    operation("connectErrorEvent", [&] { handler_ = std::move(handler); });
}

void FakeEngineCore::disconnect() {
    operation("disconnectErrorEvent", [&] { handler_ = nullptr; });
}

void FakeEngineCore::getError() {
    operation("error", [] {});
}

void FakeEngineCore::errorRead(const char* what) {
    operation(std::string("error.") + what, [] {});
}

void FakeEngineCore::clearError() {
    // Back to an empty error, whose number 0 means that there is none.
    operation("error.clear", [&] { error_ = {}; });
}

void FakeEngineCore::released() {
    // The control lets go of its named objects with its last reference.
    alive = false;
    // Dropped here and not with the core, which other handles may still hold. The release is
    // logged directly, as it comes from a destructor, where an exception from the test's hook
    // would end the program.
    objects_.clear();
    log("released");
}

// ---- FakeEngineFactory --------------------------------------------------------------------

FakeEngineFactory::FakeEngineFactory()
    : library(std::make_shared<FakeScriptLibrary>()),
      languages(standardLanguages()),
      log(std::make_shared<std::vector<std::string>>()) {}

ScriptEnginePtr FakeEngineFactory::create() {
    ++creations;
    if (creations == failCreation || failEveryCreation)
        throw controlFailure(kErrCannotCreateObject, runtimeErrorText(kErrCannotCreateObject));
    auto core = std::make_shared<FakeEngineCore>(static_cast<int>(made.size()) + 1, library,
                                                 languages, log, eventsRefused);
    made.push_back(core);
    log->push_back("E" + std::to_string(core->id) + ".created");
    if (onCreate) onCreate(*core);
    return std::make_shared<FakeEngine>(core);
}

}  // namespace tessarin::fakes
