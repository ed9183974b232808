// Warnings about a plug-in directory that an author would not see otherwise, from the files
// alone: a loaded file that is empty or not in the ANSI code page, files the plug-in loads that
// look like backups or copies, a second PerlScript or Python file it ignores, registrations
// made outside publishing, and the procedure warnings (procedure_warnings.h); and, from the
// published table, a command or tag published twice. None of them changes what the plug-in
// does.
#pragma once

#include <string>
#include <vector>

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

// The files with their bytes read, in the plug-in's order. check: for --check, which reports
// a file that does not load as text as an error, so its encoding is no warning there.
std::vector<std::wstring> fileWarnings(const std::vector<ScriptFile>& files, bool check = false);
// Whether the plug-in reads the file as a script's text: not one saved as UTF-16, which it
// reads byte by byte as garbage.
bool loadsAsText(const ScriptFile& file);

struct PublishedEntry {
    long index;
    std::wstring name;
};
// kind: "command" or "tag".
std::vector<std::wstring> tableWarnings(const std::wstring& kind,
                                        const std::vector<PublishedEntry>& entries);

}  // namespace tessarin::hostdriver
