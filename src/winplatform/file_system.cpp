/*
 * Reads whole files into memory, hands folder listings to listFolder, and finds the path and
 * folder of a loaded module. A failed open or read throws a Failure naming the path as the caller
 * gave it, not the extended form the system saw. A failed module lookup gives an empty text
 * instead.
 */
#include <windows.h>

#include <climits>

#include "wincom/com_owners.h"
#include "winplatform/folder_listing.h"
#include "winplatform/system_services.h"

namespace tessarin::win {

namespace {

const wchar_t* wide(const Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

Failure openFailure(DWORD error, const Text& path) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH)
        return runtimeFailure(kErrFileNotFound, path);
    return runtimeFailure(kErrPathFileAccess, path);
}

Failure readFailure(const Text& path) {
    return runtimeFailure(kErrPathFileAccess, path);
}

}  // namespace

std::vector<Text> SystemFileSystem::list(const Text& pattern) {
    return listFolder(pattern);
}

std::vector<std::uint8_t> SystemFileSystem::readAll(const Text& path) {
    // The system would stop at an embedded NUL and open a shorter, different path, so such a path
    // counts as not found.
    if (path.empty() || path.find(u'\0') != Text::npos)
        throw runtimeFailure(kErrFileNotFound, path);
    com::Handle file(CreateFileW(wide(extendedLengthPath(path)), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) throw openFailure(GetLastError(), path);

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) throw readFailure(path);
    // The cap also keeps every read request within a DWORD. An empty file skips the loop and gives
    // an empty vector.
    if (size.QuadPart > INT_MAX) throw outOfMemory();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));

    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - done);
        // Success with no bytes means the file shrank after its size was taken; without this test
        // the loop would never end.
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0)
            throw readFailure(path);
        done += got;
    }
    return bytes;
}

Text moduleFilePath(void* moduleHandle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(static_cast<HMODULE>(moduleHandle), buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
        if (length == 0) return Text();
        // A path that was cut short returns the whole buffer size, so only a smaller length is
        // complete. The buffer grows 260, 520, 1040 and so on, up to 66,560.
        if (length < buffer.size()) {
            return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
        }
        // Cut short: try again with room to spare.
        if (buffer.size() >= 0x10000) return Text();
        buffer.resize(buffer.size() * 2);
    }
}

Text SystemFileSystem::moduleFolder() {
    const Text path = moduleFilePath(module_);
    // C:\app\x.dll gives C:\app, without the trailing backslash.
    const std::size_t cut = path.rfind(u'\\');
    if (cut == Text::npos) return Text();
    return path.substr(0, cut);
}

}  // namespace tessarin::win
