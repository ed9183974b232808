// The second half of Initialize: finding the script files under the plug-in directory and
// adding their texts to the engines. A compile error passes over the file being loaded; any
// other failure is thrown on to the start-up trap.
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

// Any engine's phrase counts for any stage: an engine standing in for another language words
// its compile errors as its own language does.
bool isCompileError(const Failure& failure) {
    for (const ScriptLanguage& language : kScriptLanguages)
        if (containsIgnoringCase(failure.source(), language.compilePhrase)) return true;
    return false;
}

// Inside a catch block: a compile error is passed over, anything else goes on to the trap.
void passOverCompileError() {
    Failure failure = failureOfCaught();
    if (!isCompileError(failure)) throw failure;
}

}  // namespace

bool PlugCore::loadAll(const Engines& engines, std::uint64_t started,
                       std::vector<LeftOutFiles>& leftOut) {
    // The host's key stays open for this loading only: it is closed when loadAll returns or
    // throws, before the start-up trap shows its box and before Initialize returns.
    PluginDirReader dir(platform_.registry, platform_.codePage, platform_.files);
    for (const ScriptLanguage& language : kScriptLanguages) {
        const ScriptEnginePtr& engine = engines[indexOf(language)];
        if (engine) {
            if (!loadLanguage(dir, language, engine, started)) return false;
            continue;
        }
        // Left out at the set-up: its folder is listed as loading lists it, to tell the user
        // of the files that were not loaded.
        const std::vector<Text> names = listScripts(dir, language);
        if (!names.empty())
            leftOut.push_back({&language, dir.read() + u"\\" + language.folder, names.size()});
    }
    return true;
}

std::vector<Text> PlugCore::listScripts(PluginDirReader& dir, const ScriptLanguage& language) {
    try {
        return platform_.files.list(dir.read() + language.prefix + language.pattern);
    } catch (...) {
        passOverCompileError();
        return {};
    }
}

Text PlugCore::readScriptText(const Text& path) {
    const std::vector<std::uint8_t> bytes = platform_.files.readAll(path);
    return platform_.codePage.decode(bytes.data(), bytes.size());
}

// The language's files, each into a module of its own (counted in the language's counter), or
// the first alone into the engine's global code.
bool PlugCore::loadLanguage(PluginDirReader& dir, const ScriptLanguage& language,
                            const ScriptEnginePtr& engine, std::uint64_t started) {
    std::vector<Text> names = listScripts(dir, language);
    if (!language.allFiles && names.size() > 1) names.resize(1);
    // Counted here and copied to the member: a nested Initialize started by a script's
    // message box resets the member, and the numbers of this loading must not jump with it.
    std::int32_t count = 0;
    for (const Text& name : names) {
        try {
            const Text path = dir.read() + language.prefix + name;
            const Text code = readScriptText(path);
            if (language.modules()) {
                members_.*language.moduleCount = ++count;
                notNothing(notNothing(engine).modules())
                    .add(u"Module: " + path + u": " + decimalText(count));
                const ScriptModulePtr module =
                    notNothing(notNothing(engine).modules()).item(count + 1);
                notNothing(module).addCode(code);
            } else {
                notNothing(engine).addCode(code);
            }
        } catch (...) {
            // A failure met after the session ended is not reported: the start-up ends anyway.
            if (sessionEnded(started)) return false;
            passOverCompileError();
        }
        if (sessionEnded(started)) return false;
    }
    return true;
}

}  // namespace tessarin::plugin
