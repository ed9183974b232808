// Small readings of a script's text that the tool's notes and warnings share.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessarin::hostdriver {

// The text in lower case, letter by letter (towlower).
std::wstring lower(std::wstring text);
// Line n (from 1) without its line end; nothing when the text is shorter.
std::optional<std::wstring> lineAt(const std::wstring& text, int n);
// Without surrounding blanks, tabs and a CR.
std::wstring trimmedLine(const std::wstring& line);
// Whether the text declares a Sub or Function (VBScript, any letter case) or a function
// (JScript, caseSensitive) of this name.
bool definesProcedure(const std::wstring& text, const std::wstring& name, bool caseSensitive);
// The names of the procedures the text declares, as written.
std::vector<std::wstring> declaredProcedures(const std::wstring& text, bool jscript);

}  // namespace tessarin::hostdriver
