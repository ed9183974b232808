// The script files of a plug-in directory as the plug-in will load them: the language folders
// and listing patterns of the plug-in's own language table, listed by the plug-in's own
// listing (hidden and system files left out, paths of any length), and which of them the
// plug-in loads (every file of a module language, only the first of the others).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/script_languages.h"
#include "platform/text.h"

namespace tessarin::hostdriver {

// A language's position in kScriptLanguages.
using ScriptSlot = std::size_t;

const ScriptLanguage& languageOf(ScriptSlot slot);
// The table's texts and the platform's as the tool's wide strings (the same UTF-16).
std::wstring wide(TextView text);
// The name of the language held in the member (VBScript, JScript, ...).
std::wstring nameOf(ScriptEnginePtr ScriptEngineMembers::*member);
// The extension the language's listing pattern stands for: "*.vbs*" gives ".vbs".
std::wstring plainExtension(const ScriptLanguage& language);

struct ScriptFile {
    ScriptSlot slot = 0;
    std::wstring name;    // as listed
    std::wstring path;    // the full path the plug-in builds: directory, prefix, name
    bool loaded = false;  // whether the plug-in loads it
    ULONGLONG size = 0;
    ULONGLONG written = 0;    // last-write time
    std::string bytes;        // the content (read by readContents)
    bool unreadable = false;  // readContents could not open or read it
};

// A file's size and last-write time, for telling a changed file; false when they cannot be
// read (both are then left as they were).
bool fileStamp(const std::wstring& path, ULONGLONG& size, ULONGLONG& written);

// The listing of one language's folder, in listing order; nothing when it cannot be listed.
std::vector<ScriptFile> listFolder(const std::wstring& pluginDir, ScriptSlot slot);
// All the folders in the plug-in's loading order.
std::vector<ScriptFile> listScriptFiles(const std::wstring& pluginDir);
// Reads each file's bytes; a file that cannot be read keeps none.
void readContents(std::vector<ScriptFile>& files);
// The bytes decoded as the plug-in decodes them (the ANSI code page).
std::wstring ansiText(const std::string& bytes);

}  // namespace tessarin::hostdriver
