/*
 * Lists the files that match a pattern and puts long paths into a form the wide-character calls
 * accept. listFolder passes its pattern through extendedLengthPath, then walks the matches with
 * the calls in a FindCalls table. When the search cannot start, meansNothingThere decides between
 * an empty list and a thrown Failure.
 */
#include "winplatform/folder_listing.h"

#include <string>

#include "platform/failure.h"

namespace tessarin::win {

namespace {

constexpr char16_t kExtendedPrefix[] = u"\\\\?\\";
constexpr char16_t kExtendedUncPrefix[] = u"\\\\?\\UNC\\";

const wchar_t* wide(const Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool startsWith(const Text& text, TextView start) {
    return text.compare(0, start.size(), start) == 0;
}

Text fullPath(const Text& path) {
    const DWORD needed = GetFullPathNameW(wide(path), 0, nullptr, nullptr);
    if (needed == 0) return Text();
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide(path), needed, buffer.data(), nullptr);
    // The first call counts the terminating NUL and the second does not, so a length of needed or
    // more means the full path grew in between, as when the current folder changes.
    if (length == 0 || length >= needed) return Text();
    return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

// What the system says when the folder or the match is not there, or the path names nothing
// that could be there. Every other error is a failure of the listing itself.
bool meansNothingThere(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:  // no match
        case ERROR_NO_MORE_FILES:
        case ERROR_PATH_NOT_FOUND:  // no such folder
        case ERROR_DIRECTORY:       // a part of the path is a file
        case ERROR_INVALID_NAME:    // a name no file or folder can have
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BAD_NETPATH:  // no such server or share
        case ERROR_BAD_NET_NAME:
            return true;
        default:
            return false;
    }
}

Failure listingFailure(const Text& pattern) {
    return runtimeFailure(kErrPathFileAccess, pattern);
}

HANDLE WINAPI systemFindFirst(LPCWSTR pattern, LPWIN32_FIND_DATAW entry) {
    return FindFirstFileW(pattern, entry);
}
BOOL WINAPI systemFindNext(HANDLE find, LPWIN32_FIND_DATAW entry) {
    return FindNextFileW(find, entry);
}
BOOL WINAPI systemFindClose(HANDLE find) {
    return FindClose(find);
}

}  // namespace

const FindCalls kSystemFindCalls = {systemFindFirst, systemFindNext, systemFindClose};

Text extendedLengthPath(const Text& path) {
    if (startsWith(path, kExtendedPrefix)) return path;
    const Text full = fullPath(path);
    // The full form is measured because a short relative path can expand past the limit. An empty
    // one, from a failed fullPath, also ends here, and the file call then meets the path
    // unchanged.
    if (full.size() < MAX_PATH) return path;
    // Device paths start with two backslashes as well, so they must be caught before the network
    // test.
    if (startsWith(full, kExtendedPrefix) || startsWith(full, u"\\\\.\\")) return full;
    // \\server\share\a becomes \\?\UNC\server\share\a; substr(2) drops the two leading
    // backslashes.
    if (startsWith(full, u"\\\\")) return kExtendedUncPrefix + full.substr(2);
    return kExtendedPrefix + full;
}

std::vector<Text> listFolder(const Text& pattern, const FindCalls& calls) {
    std::vector<Text> names;
    if (pattern.empty() || pattern.find(u'\0') != Text::npos) return names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = calls.findFirst(wide(extendedLengthPath(pattern)), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        if (meansNothingThere(GetLastError())) return names;
        throw listingFailure(pattern);
    }
    // Ends the search on every way out from here on, a throw while adding a name included.
    struct Closer {
        const FindCalls& calls;
        HANDLE find;
        ~Closer() { calls.findClose(find); }
    } closer{calls, find};
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        // In a do-while, continue goes to the condition, so the next entry is still fetched.
        if (entry.dwFileAttributes & kLeftOut) continue;
        names.emplace_back(reinterpret_cast<const char16_t*>(entry.cFileName));
    } while (calls.findNext(find, &entry));
    // Read while the search is still open: closing it first could replace the error findNext left.
    if (GetLastError() != ERROR_NO_MORE_FILES) throw listingFailure(pattern);
    return names;
}

}  // namespace tessarin::win
