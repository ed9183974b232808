#include "hostdriver/script_watcher.h"

#include <utility>

namespace tessarin::hostdriver {

namespace {

struct Folder {
    const wchar_t* prefix;
    const wchar_t* pattern;
};
constexpr Folder kFolders[] = {{L"\\vbscripts\\", L"*.vbs*"},
                               {L"\\jscripts\\", L"*.js*"},
                               {L"\\perlscripts\\", L"*.pl"},
                               {L"\\python\\", L"*.py*"}};

}  // namespace

ScriptWatcher::ScriptWatcher(std::wstring pluginDir) : dir_(std::move(pluginDir)) {
    last_ = look();
}

std::map<std::wstring, ScriptWatcher::Stamp> ScriptWatcher::look() const {
    std::map<std::wstring, Stamp> files;
    for (const Folder& folder : kFolders) {
        std::wstring base = dir_ + folder.prefix;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((base + folder.pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            Stamp stamp;
            stamp.size = (ULONGLONG{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
            stamp.written = (ULONGLONG{found.ftLastWriteTime.dwHighDateTime} << 32) |
                            found.ftLastWriteTime.dwLowDateTime;
            files[base + found.cFileName] = stamp;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return files;
}

std::vector<std::wstring> ScriptWatcher::changes() {
    std::map<std::wstring, Stamp> now = look();
    std::vector<std::wstring> changed;
    for (const auto& [path, stamp] : now) {
        auto before = last_.find(path);
        if (before == last_.end() || !(before->second == stamp)) changed.push_back(path);
    }
    // Removed files are only in the old snapshot, so last_ must not be replaced before this pass;
    // a renamed file is reported under both paths.
    for (const auto& [path, stamp] : last_) {
        if (!now.count(path)) changed.push_back(path);
    }
    last_ = std::move(now);
    return changed;
}

}  // namespace tessarin::hostdriver
