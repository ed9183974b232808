// The second half of Initialize: finding the script files under the plug-in directory and
// adding their texts to the engines. A compile error passes over the file being loaded; any
// other failure is thrown on to the start-up trap.
#include "plugin/failure_steps.h"
#include "plugin/plug_core.h"

namespace tessarin::plugin {

namespace {

constexpr const char16_t* kCompilePhrases[] = {
    u"Microsoft VBScript compilation error",
    u"Microsoft JScript compilation error",
    u"PerlScript compilation error",
    u"Python compilation error",
};

// Any engine's phrase counts for any stage: an engine standing in for another language words
// its compile errors as its own language does.
bool isCompileError(const Failure& failure) {
    for (const char16_t* phrase : kCompilePhrases)
        if (containsIgnoringCase(failure.source(), phrase)) return true;
    return false;
}

// Inside a catch block: a compile error is passed over, anything else goes on to the trap.
void passOverCompileError() {
    Failure failure = failureOfCaught();
    if (!isCompileError(failure)) throw failure;
}

}  // namespace

bool PlugCore::loadAll(const Engines& engines, std::uint64_t started) {
    // The host's key stays open for this loading only: it is closed when loadAll returns or
    // throws, before the start-up trap shows its box and before Initialize returns.
    PluginDirReader dir(platform_.registry, platform_.codePage, platform_.files);
    return loadModules(dir, engines[0], u"\\vbscripts\\*.vbs*", u"\\vbscripts\\", vbsModuleCount,
                       started) &&
           loadModules(dir, engines[1], u"\\jscripts\\*.js*", u"\\jscripts\\", jsModuleCount,
                       started) &&
           loadFirstOnly(dir, engines[2], u"\\perlscripts\\*.pl", u"\\perlscripts\\", started) &&
           loadFirstOnly(dir, engines[3], u"\\python\\*.py*", u"\\python\\", started);
}

Text PlugCore::readScriptText(const Text& path) {
    const std::vector<std::uint8_t> bytes = platform_.files.readAll(path);
    return platform_.codePage.decode(bytes.data(), bytes.size());
}

bool PlugCore::loadModules(PluginDirReader& dir, const ScriptEnginePtr& engine, const Text& pattern,
                           const Text& prefix, std::int32_t& moduleCount, std::uint64_t started) {
    std::vector<Text> names;
    try {
        names = platform_.files.list(dir.read() + pattern);
    } catch (...) {
        passOverCompileError();
        return true;
    }
    // Counted here and copied to the member: a nested Initialize started by a script's
    // message box resets the member, and the numbers of this loading must not jump with it.
    std::int32_t count = 0;
    for (const Text& name : names) {
        try {
            const Text path = dir.read() + prefix + name;
            const Text code = readScriptText(path);
            moduleCount = ++count;
            notNothing(notNothing(engine).modules())
                .add(u"Module: " + path + u": " + decimalText(count));
            const ScriptModulePtr module = notNothing(notNothing(engine).modules()).item(count + 1);
            notNothing(module).addCode(code);
        } catch (...) {
            // A failure met after the session ended is not reported: the start-up ends anyway.
            if (sessionEnded(started)) return false;
            passOverCompileError();
        }
        if (sessionEnded(started)) return false;
    }
    return true;
}

bool PlugCore::loadFirstOnly(PluginDirReader& dir, const ScriptEnginePtr& engine,
                             const Text& pattern, const Text& prefix, std::uint64_t started) {
    try {
        const std::vector<Text> names = platform_.files.list(dir.read() + pattern);
        if (names.empty()) return true;
        const Text path = dir.read() + prefix + names.front();
        const Text code = readScriptText(path);
        notNothing(engine).addCode(code);
    } catch (...) {
        if (sessionEnded(started)) return false;
        passOverCompileError();
    }
    return !sessionEnded(started);
}

}  // namespace tessarin::plugin
