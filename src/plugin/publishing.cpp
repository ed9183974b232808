// Publishing: every script registers its commands and tags while Helper.publishing is on, and
// the host reads the plug-in name, the counts and the entries back.
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

constexpr char16_t kPluginName[] = u"Tessarin";
constexpr char16_t kPublishProcedure[] = u"GetPublishInfo";

}  // namespace

bool PlugCore::publish(Text& sPluginName, std::int32_t& nCommandCount, std::int32_t& nTagCount) {
    // Held for the whole call: a nested call made while a script runs may clear or replace
    // the members, and what this call runs and reads must stay alive.
    const Engines held = engines();
    const Text procedure = kPublishProcedure;
    // The switch and the counts belong to the Helper the member holds at each step: a nested
    // restart replaces it, and the host then reads the entries of the new one. A failing run
    // is dropped, and publishing goes off again all the same. Once a script's box has let the
    // host end the session, no further script is run.
    const std::uint64_t started = session();
    const auto publishIn = [&](auto&& run) {
        if (sessionEnded(started)) return;
        skipOnFailure([&] { helper()->publishing = true; });
        ScriptArguments none;
        run(none);
        skipOnFailure([&] { helper()->publishing = false; });
    };

    for (const ScriptLanguage& language : kScriptLanguages) {
        if (sessionEnded(started)) break;
        const ScriptEnginePtr& engine = held[indexOf(language)];
        if (!language.modules()) {
            publishIn([&](ScriptArguments& none) {
                if (engine) engine->tryRun(procedure, none);
            });
            continue;
        }
        std::vector<ScriptModulePtr> modules;
        skipOnFailure([&] { modules = notNothing(notNothing(engine).modules()).enumerate(); });
        for (const ScriptModulePtr& module : modules)
            publishIn([&](ScriptArguments& none) {
                if (module) module->tryRun(procedure, none);
            });
    }

    skipOnFailure([&] { sPluginName = kPluginName; });
    skipOnFailure([&] { nCommandCount = helper()->comCount; });
    skipOnFailure([&] { nTagCount = helper()->tagCount; });
    return true;
}

void PlugCore::commandEntry(std::int32_t nCommandIdx, Text& sName, Text& sValue, Text& sHelp) {
    const std::shared_ptr<Helper> table = helper();
    sName = table->GetCommandName(nCommandIdx);
    sValue = table->GetCommandValue(nCommandIdx);
    sHelp = table->GetCommandHelp(nCommandIdx);
}

void PlugCore::tagEntry(std::int32_t nTagIdx, Text& sName, Text& sValue) {
    const std::shared_ptr<Helper> table = helper();
    sName = table->GetTagName(nTagIdx);
    sValue = table->GetTagValue(nTagIdx);
}

}  // namespace tessarin::plugin
