// Notices changes of the script files in a plug-in directory's four language folders (the
// plug-in's own listing patterns) and of further files named to it (a session file): a file
// added, removed, or written (size or last-write time).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace tessarin::hostdriver {

class ScriptWatcher {
  public:
    explicit ScriptWatcher(std::wstring pluginDir, std::vector<std::wstring> otherFiles = {});

    // Compares the folders with the last look and takes a new one; returns the full paths of
    // the files that differ (empty when nothing changed).
    std::vector<std::wstring> changes();

  private:
    struct Stamp {
        ULONGLONG size = 0;
        ULONGLONG written = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::wstring, Stamp> look() const;

    std::wstring dir_;
    std::vector<std::wstring> others_;
    std::map<std::wstring, Stamp> last_;
};

}  // namespace tessarin::hostdriver
