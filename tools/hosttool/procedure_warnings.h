// Warnings about the procedures the plug-in calls, read from the loaded files' text: a name
// that differs from one of them only in letter case in a case-sensitive language, a name that
// looks like a misspelling of one, and a command or tag a file publishes (with a literal name)
// that no procedure can answer: neither that file nor any file the plug-in asks after it
// defines ParseCommand (ParseTag for a tag).
#pragma once

#include <string>
#include <vector>

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

// files: with their bytes read, in the plug-in's order.
std::vector<std::wstring> procedureWarnings(const std::vector<ScriptFile>& files);

}  // namespace tessarin::hostdriver
