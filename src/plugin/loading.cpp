// The second half of Initialize: finding the script files under the plug-in directory and
// adding their texts to the engines. A compile error passes over the file being loaded; any
// other failure is thrown on to the start-up trap.
#include "plugin/guarded.h"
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
    Failure failure = currentFailure();
    if (!isCompileError(failure)) throw failure;
}

}  // namespace

void PlugCore::loadAll(const Engines& engines) {
    // The host's key stays open for this loading only: it is closed when loadAll returns or
    // throws, before the start-up trap shows its box and before Initialize returns.
    PluginDirReader dir(platform_.registry, platform_.codePage, platform_.files);
    loadModules(dir, engines[0], u"\\vbscripts\\*.vbs*", u"\\vbscripts\\", vbsModuleCount);
    loadModules(dir, engines[1], u"\\jscripts\\*.js*", u"\\jscripts\\", jsModuleCount);
    loadFirstOnly(dir, engines[2], u"\\perlscripts\\*.pl", u"\\perlscripts\\");
    loadFirstOnly(dir, engines[3], u"\\python\\*.py*", u"\\python\\");
}

Text PlugCore::readScriptText(const Text& path) {
    const std::vector<std::uint8_t> bytes = platform_.files.readAll(path);
    return platform_.codePage.decode(bytes.data(), bytes.size());
}

void PlugCore::loadModules(PluginDirReader& dir, const ScriptEnginePtr& engine, const Text& pattern,
                           const Text& prefix, std::int32_t& moduleCount) {
    std::vector<Text> names;
    try {
        names = platform_.files.list(dir.read() + pattern);
    } catch (...) {
        passOverCompileError();
        return;
    }
    // Counted here and copied to the member: a nested Initialize started by a script's
    // message box resets the member, and the numbers of this loading must not jump with it.
    std::int32_t count = 0;
    for (const Text& name : names) {
        try {
            const Text path = dir.read() + prefix + name;
            const Text code = readScriptText(path);
            moduleCount = ++count;
            need(need(engine).modules()).add(u"Module: " + path + u": " + decimalText(count));
            const ScriptModulePtr module = need(need(engine).modules()).item(count + 1);
            need(module).addCode(code);
        } catch (...) {
            passOverCompileError();
        }
    }
}

void PlugCore::loadFirstOnly(PluginDirReader& dir, const ScriptEnginePtr& engine,
                             const Text& pattern, const Text& prefix) {
    try {
        const std::vector<Text> names = platform_.files.list(dir.read() + pattern);
        if (names.empty()) return;
        const Text path = dir.read() + prefix + names.front();
        const Text code = readScriptText(path);
        need(engine).addCode(code);
    } catch (...) {
        passOverCompileError();
    }
}

}  // namespace tessarin::plugin
