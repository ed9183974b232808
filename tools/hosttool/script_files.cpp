#include "hosttool/script_files.h"

#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

const ScriptFolder& folderOf(ScriptSlot slot) {
    return kScriptFolders[static_cast<int>(slot)];
}

std::vector<ScriptFile> listFolder(const std::wstring& pluginDir, const ScriptFolder& folder) {
    std::vector<ScriptFile> files;
    std::wstring base = pluginDir + folder.prefix;
    WIN32_FIND_DATAW found;
    const com::ScopedHandle<FindClose> search(
        FindFirstFileW((base + folder.pattern).c_str(), &found));
    if (!search.valid()) return files;
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (found.dwFileAttributes & kLeftOut) continue;
        ScriptFile file;
        file.slot = folder.slot;
        file.name = found.cFileName;
        file.path = base + found.cFileName;
        file.loaded = folder.everyFile || files.empty();
        file.size = (ULONGLONG{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        file.written = (ULONGLONG{found.ftLastWriteTime.dwHighDateTime} << 32) |
                       found.ftLastWriteTime.dwLowDateTime;
        files.push_back(std::move(file));
    } while (FindNextFileW(search.get(), &found));
    return files;
}

std::vector<ScriptFile> listScriptFiles(const std::wstring& pluginDir) {
    std::vector<ScriptFile> all;
    for (const ScriptFolder& folder : kScriptFolders) {
        std::vector<ScriptFile> files = listFolder(pluginDir, folder);
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

void readContents(std::vector<ScriptFile>& files) {
    for (ScriptFile& file : files) {
        file.bytes.clear();
        com::Handle handle(CreateFileW(file.path.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
        file.unreadable = !handle.valid();
        if (file.unreadable) continue;
        char buffer[65536];
        DWORD read = 0;
        BOOL ok = TRUE;
        while ((ok = ReadFile(handle.get(), buffer, sizeof buffer, &read, nullptr)) && read > 0) {
            file.bytes.append(buffer, read);
        }
        file.unreadable = !ok;
    }
}

}  // namespace tessarin::hostdriver
