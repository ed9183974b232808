// Script folders for the benchmark, laid out as a host's plug-in directory: vbscripts\*.vbs,
// jscripts\*.js, perlscripts\*.pl and python\*.py. Every script defines ParseCommand and claims
// only its own command, so an ordinary command passes every module unclaimed. The PerlScript
// and Python slots run on the stand-in engines, so their files hold JScript and VBScript.
#pragma once

#include <string>

namespace tessarin::bench {

struct TreeShape {
    int vbscripts = 0;
    int jscripts = 0;
    bool perlscript = true;
    bool python = true;
};

// The command that the given module (1-based) of a language claims, with its answer.
std::wstring claimCommand(const wchar_t* language, int number);
std::wstring claimAnswer(const wchar_t* language, int number, const std::wstring& argument);

// Writes the tree into the folder (made if missing); false when a file cannot be written.
bool writeTree(const std::wstring& folder, const TreeShape& shape);
// Removes what writeTree made.
void removeTree(const std::wstring& folder);

// A fresh empty folder under the system's temporary folder, without a trailing backslash.
std::wstring makeScratchFolder(const wchar_t* name);

}  // namespace tessarin::bench
