// Folders and files at paths of any length, for tests: every call takes the path in the form
// the plug-in's own file calls use, so a path past MAX_PATH works as a short one does.
#pragma once

#include <windows.h>

#include <string>

#include "winplatform/folder_listing.h"

namespace tessarin::testfiles {

inline std::wstring callable(const std::wstring& path) {
    const Text form =
        win::extendedLengthPath(Text(reinterpret_cast<const char16_t*>(path.c_str()), path.size()));
    return std::wstring(reinterpret_cast<const wchar_t*>(form.c_str()), form.size());
}

// Creates the folder and every missing folder above it.
inline bool makeFolders(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > 2) makeFolders(path.substr(0, cut));
    return CreateDirectoryW(callable(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

inline bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(callable(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL done =
        bytes.empty() ||
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return done && written == bytes.size();
}

// Removes the folder with everything in it.
inline void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(callable(folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(callable(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(callable(path).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(callable(folder).c_str());
}

// A path of exactly `length` characters: the folder, then further folders under it.
inline std::wstring pathOfLength(const std::wstring& folder, std::size_t length) {
    std::wstring path = folder;
    while (path.size() + 1 < length) {
        const std::size_t room = length - path.size() - 1;
        const std::size_t part = room > 60 ? (room - 60 >= 2 ? 60 : room - 2) : room;
        path += L"\\" + std::wstring(part, L'd');
    }
    return path;
}

}  // namespace tessarin::testfiles
