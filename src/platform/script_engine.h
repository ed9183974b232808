// What the plug-in calls of a script engine control. Every operation that fails throws a
// Failure carrying the control's number, description and source text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/script_object.h"
#include "platform/text.h"

namespace tessarin {

// Arguments of one run. The engine layer passes each element by reference to the script where
// the language allows it; a change the engine writes back lands in the element, so later runs
// that are given the same vector see the changed text.
using ScriptArguments = std::vector<Text>;

// Something whose procedures can be run: a module, or an engine as a whole.
class ProcedureRunner {
  public:
    virtual ~ProcedureRunner() = default;

    // Runs a procedure (its returned value is discarded) and tells what happened: true when it
    // ran to its end. A failed run has reported its script error to the Error event handler
    // either way; the Failure (number, description, source) is built only for a caller that
    // asks for it, into *failure, which then always holds it after a false. Never throws.
    // A caller that asks for the failure may release this object during the run (a nested
    // host call inside a report may); one that passes no failure holds it until the call
    // returns, which spares the run its own counted references.
    virtual bool runProcedure(const Text& procedure, ScriptArguments& arguments,
                              std::optional<Failure>* failure) noexcept = 0;

    // The same, throwing the failure.
    void run(const Text& procedure, ScriptArguments& arguments) {
        std::optional<Failure> failure;
        if (runProcedure(procedure, arguments, &failure)) return;
        // A runner that could not even build the failure ran out of memory.
        throw failure ? std::move(*failure) : outOfMemory();
    }
    // The same for a caller that drops every failure and holds this object: no Failure is
    // built.
    bool tryRun(const Text& procedure, ScriptArguments& arguments) noexcept {
        return runProcedure(procedure, arguments, nullptr);
    }
};

class ScriptModule : public ProcedureRunner {
  public:
    virtual Text name() = 0;
    virtual void addCode(const Text& code) = 0;
};

using ScriptModulePtr = std::shared_ptr<ScriptModule>;

// The modules of one enumeration, unchanged for as long as a holder keeps it.
using ModuleList = std::vector<ScriptModulePtr>;
using ModuleListPtr = std::shared_ptr<const ModuleList>;

class ModuleCollection {
  public:
    virtual ~ModuleCollection() = default;
    virtual std::int32_t count() = 0;
    // 1-based: position 1 is the engine's global module.
    virtual ScriptModulePtr item(std::int32_t position) = 0;
    // Appends a module with no object behind it.
    virtual ScriptModulePtr add(const Text& name) = 0;
    // Every module, once each, in the order the collection yields them.
    virtual std::vector<ScriptModulePtr> enumerate() = 0;
    // The same as a list the caller can hold without copying it. A collection that knows its
    // modules are still those of its last enumeration may hand out that list again.
    virtual ModuleListPtr snapshot() { return std::make_shared<const ModuleList>(enumerate()); }
};

using ModuleCollectionPtr = std::shared_ptr<ModuleCollection>;

// The control's error object. Each call reads the control's current error.
class ScriptErrorObject {
  public:
    virtual ~ScriptErrorObject() = default;
    virtual Text description() = 0;
    virtual Text text() = 0;
    virtual std::int32_t number() = 0;
    virtual std::int32_t line() = 0;
    virtual std::int32_t column() = 0;
    virtual Text source() = 0;
    virtual void clear() = 0;
};

using ScriptErrorObjectPtr = std::shared_ptr<ScriptErrorObject>;

// Runs procedures through the engine as a whole (ProcedureRunner).
class ScriptEngine : public ProcedureRunner {
  public:
    using ErrorHandler = std::function<void()>;

    virtual void setLanguage(const Text& language) = 0;
    virtual void reset() = 0;
    virtual void setAllowUI(bool allow) = 0;
    // A null object is a failure, as the control refuses it.
    virtual void addObject(const Text& name, const ScriptObjectPtr& object, bool addMembers) = 0;
    virtual ModuleCollectionPtr modules() = 0;
    // Into the global module.
    virtual void addCode(const Text& code) = 0;
    virtual ScriptErrorObjectPtr error() = 0;

    // Subscribes the handler to the control's Error event; replaces any earlier one. Where the
    // control refuses the event connection, the engine calls the handler itself right after
    // every failing call into it whose error object holds an error (number not 0), after it
    // has taken the failure's details, so every script error still reaches the handler once.
    virtual void connectErrorEvent(ErrorHandler handler) = 0;
    // Ends the subscription; the handler is not called again.
    virtual void disconnectErrorEvent() = 0;
};

using ScriptEnginePtr = std::shared_ptr<ScriptEngine>;

class ScriptEngineFactory {
  public:
    virtual ~ScriptEngineFactory() = default;
    // A new control instance; a Failure when none can be created.
    virtual ScriptEnginePtr create() = 0;
};

}  // namespace tessarin
