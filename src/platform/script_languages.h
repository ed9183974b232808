// The four script languages, one row each: everything that differs between them, from the
// engine member that holds a language's engine to the first line of its error reports. The
// plug-in's start-up, loading, publishing, dispatch and error reports loop over this table,
// and the host tool reads its folders and texts from it, so a language's facts are written
// here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/script_engine.h"

namespace tessarin {

// The plug-in object's engine members and its module counters, which the rows point into.
struct ScriptEngineMembers {
    ScriptEnginePtr myPlugVbs;
    ScriptEnginePtr myPlugJs;
    ScriptEnginePtr myPlugPs;
    ScriptEnginePtr myPlugPy;
    std::int32_t vbsModuleCount = 0;
    std::int32_t jsModuleCount = 0;
};

struct ScriptLanguage {
    // The member holding the engine.
    ScriptEnginePtr ScriptEngineMembers::*member;
    // What users and authors call the language, in messages.
    const char16_t* name;
    // The engine's Language setting (the ProgID the control looks up).
    const char16_t* language;
    // The folder below the plug-in directory, without separators.
    const char16_t* folder;
    // The listing pattern within that folder.
    const char16_t* pattern;
    // What goes between the plug-in directory and a listed name to make the file's path.
    const char16_t* prefix;
    // Every file of the listing is loaded, or only the first.
    bool allFiles;
    // The counter of the modules made by the last start-up; null for a language whose code
    // goes into the engine's global code.
    std::int32_t ScriptEngineMembers::*moduleCount;
    // The first line of the engine's error report, and the handler that shows it.
    const char16_t* reportFirstLine;
    const char16_t* handler;
    // The source text of the engine's compile errors, which loading passes over.
    const char16_t* compilePhrase;

    // Each file becomes a module of its own (and is asked module by module), or goes into the
    // engine's global code (and the engine is asked as a whole).
    constexpr bool modules() const noexcept { return moduleCount != nullptr; }
};

// In the fixed order in which the engines are created, prepared, loaded and asked.
inline constexpr ScriptLanguage kScriptLanguages[] = {
    {&ScriptEngineMembers::myPlugVbs, u"VBScript", u"vbscript", u"vbscripts", u"*.vbs*",
     u"\\vbscripts\\", true, &ScriptEngineMembers::vbsModuleCount, u"Error from vbscript: ",
     u"myPlugVbs_Error", u"Microsoft VBScript compilation error"},
    {&ScriptEngineMembers::myPlugJs, u"JScript", u"JScript", u"jscripts", u"*.js*", u"\\jscripts\\",
     true, &ScriptEngineMembers::jsModuleCount, u"Error from jscript: ", u"myPlugJs_Error",
     u"Microsoft JScript compilation error"},
    {&ScriptEngineMembers::myPlugPs, u"PerlScript", u"Perlscript", u"perlscripts", u"*.pl",
     u"\\perlscripts\\", false, nullptr, u"Error from pscript: ", u"myPlugPs_Error",
     u"PerlScript compilation error"},
    {&ScriptEngineMembers::myPlugPy, u"Python", u"Python", u"python", u"*.py*", u"\\python\\",
     false, nullptr, u"Error from Python: ", u"myPlugPy_Error", u"Python compilation error"},
};

inline constexpr std::size_t kLanguageCount = std::size(kScriptLanguages);

// The row of the language held in the given member.
inline constexpr const ScriptLanguage& languageIn(
    ScriptEnginePtr ScriptEngineMembers::*member) noexcept {
    for (const ScriptLanguage& language : kScriptLanguages)
        if (language.member == member) return language;
    return kScriptLanguages[0];
}

// The row's position in the table.
inline constexpr std::size_t indexOf(const ScriptLanguage& language) noexcept {
    return static_cast<std::size_t>(&language - kScriptLanguages);
}

}  // namespace tessarin
