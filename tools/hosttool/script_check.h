// Compiles one script file on its own in a Script Control of the tool's own, never the
// plug-in's: a fresh control per file, the file's language set as the plug-in sets it, the four
// named objects stood in for by objects that accept every call, and the text decoded in the
// ANSI code page as the plug-in decodes it. The control runs the file's top-level code as the
// plug-in's engine would; a failure there is told apart from a compilation error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

struct ScriptProblem {
    bool compile = false;  // a compilation error; otherwise a run-time error of top-level code
    std::int32_t number = 0;
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::wstring description;
    std::wstring source;
    std::wstring text;  // the failing line's text, where the engine gives it
};

struct CheckResult {
    bool checked = false;         // false: the engine could not be set up (see why)
    std::wstring why;             // why the file was not checked
    std::wstring engineLanguage;  // the language that really compiles it (VBScript, JScript)
    std::optional<ScriptProblem> problem;
};

// The ProgID the plug-in sets for a slot, and the language its engine really is (a stand-in
// engine under Wine is JScript or VBScript).
std::wstring progIdOf(ScriptSlot slot);
std::wstring engineLanguageOf(ScriptSlot slot);

CheckResult checkScript(ScriptSlot slot, const std::string& bytes);

}  // namespace tessarin::hostdriver
