// The script files of a plug-in directory as the plug-in will load them: the four language
// folders with the plug-in's own listing patterns, in the order the file system lists them,
// hidden and system files left out, and which of them the plug-in loads (every VBScript and
// JScript file, only the first PerlScript and Python file).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tessarin::hostdriver {

enum class ScriptSlot { VBScript = 0, JScript = 1, PerlScript = 2, Python = 3 };

struct ScriptFolder {
    ScriptSlot slot;
    const wchar_t* prefix;   // appended to the plug-in directory, as the plug-in does
    const wchar_t* pattern;  // the listing pattern inside the folder
    bool everyFile;          // false: only the first listed file is loaded
    const wchar_t* language;
};
inline constexpr ScriptFolder kScriptFolders[] = {
    {ScriptSlot::VBScript, L"\\vbscripts\\", L"*.vbs*", true, L"VBScript"},
    {ScriptSlot::JScript, L"\\jscripts\\", L"*.js*", true, L"JScript"},
    {ScriptSlot::PerlScript, L"\\perlscripts\\", L"*.pl", false, L"PerlScript"},
    {ScriptSlot::Python, L"\\python\\", L"*.py*", false, L"Python"}};

const ScriptFolder& folderOf(ScriptSlot slot);

struct ScriptFile {
    ScriptSlot slot = ScriptSlot::VBScript;
    std::wstring name;    // as listed
    std::wstring path;    // the full path the plug-in builds: directory, prefix, name
    bool loaded = false;  // whether the plug-in loads it
    ULONGLONG size = 0;
    ULONGLONG written = 0;    // last-write time
    std::string bytes;        // the content (read by readContents)
    bool unreadable = false;  // readContents could not open or read it
};

// The listing of one folder, plain files only, in listing order.
std::vector<ScriptFile> listFolder(const std::wstring& pluginDir, const ScriptFolder& folder);
// All four folders in the plug-in's loading order.
std::vector<ScriptFile> listScriptFiles(const std::wstring& pluginDir);
// Reads each file's bytes; a file that cannot be read keeps none.
void readContents(std::vector<ScriptFile>& files);

}  // namespace tessarin::hostdriver
