/*
 * Finds changed files by comparing two snapshots, each a map from full path to size and last-write
 * time. The constructor takes the first, so changes() reports only what happened after
 * construction, and each call makes its snapshot the next baseline.
 */
#include "hosttool/script_watcher.h"

#include <utility>

#include "hosttool/script_files.h"

namespace tessarin::hostdriver {

ScriptWatcher::ScriptWatcher(std::wstring pluginDir, std::vector<std::wstring> otherFiles)
    : dir_(std::move(pluginDir)), others_(std::move(otherFiles)) {
    last_ = look();
}

std::map<std::wstring, ScriptWatcher::Stamp> ScriptWatcher::look() const {
    std::map<std::wstring, Stamp> files;
    for (const ScriptFile& file : listScriptFiles(dir_))
        files[file.path] = {file.size, file.written};
    for (const std::wstring& path : others_) {
        Stamp stamp;
        // A file that cannot be stamped stays out of the map, so its disappearance and return both
        // show as changes.
        if (fileStamp(path, stamp.size, stamp.written)) files[path] = stamp;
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
    // Paths in both maps were handled above; this pass adds only the removed ones.
    for (const auto& [path, stamp] : last_) {
        if (!now.count(path)) changed.push_back(path);
    }
    last_ = std::move(now);
    return changed;
}

}  // namespace tessarin::hostdriver
