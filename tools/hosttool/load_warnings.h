// Warnings about a plug-in directory that an author would not see otherwise, from the files
// alone: a loaded file that is empty or not in the ANSI code page, files the plug-in loads that
// look like backups or copies, a second PerlScript or
// Python file it ignores, a case-sensitive script that defines a procedure the plug-in calls
// only in another letter case, and registrations made outside publishing; and, from the
// published table, a command or tag published twice. None of them changes what the plug-in
// does.
#pragma once

#include <string>
#include <vector>

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

// The files with their bytes read, in the plug-in's order.
std::vector<std::wstring> fileWarnings(const std::vector<ScriptFile>& files);

struct PublishedEntry {
    long index;
    std::wstring name;
};
// kind: "command" or "tag".
std::vector<std::wstring> tableWarnings(const std::wstring& kind,
                                        const std::vector<PublishedEntry>& entries);

}  // namespace tessarin::hostdriver
