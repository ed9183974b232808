// --check: every file the plug-in would load, compiled on its own in a Script Control of the
// tool's own, each problem printed as file(line, column): message the way a compiler prints
// it, then the load-time warnings. Runs no session and does not create the plug-in.
#pragma once

#include <string>

#include "hosttool/reporter.h"
#include "hosttool/script_check.h"

namespace tessarin::hostdriver {

// "Microsoft VBScript compilation error: Expected ')' (0x800A03EE)", with the decoded number
// standing in for an empty description, or the tool's reading of the file where it names the
// block that is not closed; and a note on the file's encoding.
std::wstring messageOf(const ScriptProblem& problem, const std::wstring& language,
                       const std::string& bytes);

// Returns the exit status: 1 when a file fails to compile or cannot be loaded, else 0.
int runCheck(const std::wstring& pluginDir, Reporter& report);

}  // namespace tessarin::hostdriver
