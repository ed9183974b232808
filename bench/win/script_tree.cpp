/*
 * Writes small script modules to disk for the benchmark and deletes them again. writeTree creates
 * the folders in kFolders and fills them with text from vbscript and jscript, and removeTree walks
 * the same list. The command a script tests for comes from claimCommand, while its answer is
 * spelled out in the script text and again in claimAnswer, so those two must change together.
 * makeScratchFolder supplies a root folder for such a tree.
 */
#include "win/script_tree.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace tessarin::bench {

namespace {

// Pads to at least three digits, so 7 becomes 007 and up to 999 modules sort by number.
std::wstring number3(int n) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%03d", n);
    return buffer;
}

// Narrows one wchar_t to one char without conversion, so the text must be plain ASCII.
std::string ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The script lowercases the incoming command but not the literal it compares with, so the command
// must be passed in lower case. For number 7 and argument x the script answers "vbs 7: x", the
// same text that claimAnswer builds.
std::string vbscript(const std::wstring& command, const wchar_t* language, int n) {
    return "' A module of the benchmark: it claims only its own command.\r\n"
           "Sub ParseCommand(sCommand, sCommandArg)\r\n"
           "    If LCase(sCommand) = \"" +
           ascii(command) +
           "\" Then\r\n"
           "        CommandInfo.sResult = \"" +
           ascii(language) + " " + std::to_string(n) +
           ": \" & sCommandArg\r\n"
           "        CommandInfo.complete = \"true\"\r\n"
           "    End If\r\n"
           "End Sub\r\n";
}

std::string jscript(const std::wstring& command, const wchar_t* language, int n) {
    return "// A module of the benchmark: it claims only its own command.\r\n"
           "function ParseCommand(sCommand, sCommandArg) {\r\n"
           "    if (sCommand.toLowerCase() == \"" +
           ascii(command) +
           "\") {\r\n"
           "        CommandInfo.sResult = \"" +
           ascii(language) + " " + std::to_string(n) +
           ": \" + sCommandArg;\r\n"
           "        CommandInfo.complete = \"true\";\r\n"
           "    }\r\n"
           "}\r\n";
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // WriteFile can succeed with fewer bytes than asked, so the count is checked as well.
    return ok && written == bytes.size();
}

constexpr const wchar_t* kFolders[] = {L"vbscripts", L"jscripts", L"perlscripts", L"python"};

}  // namespace

std::wstring claimCommand(const wchar_t* language, int number) {
    return std::wstring(L"/claim_") + language + L"_" + std::to_wstring(number);
}

std::wstring claimAnswer(const wchar_t* language, int number, const std::wstring& argument) {
    return std::wstring(language) + L" " + std::to_wstring(number) + L": " + argument;
}

bool writeTree(const std::wstring& folder, const TreeShape& shape) {
    // The result is ignored because the folder may already exist.
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* sub : kFolders) CreateDirectoryW((folder + L"\\" + sub).c_str(), nullptr);
    bool ok = true;
    // After the first failure ok stays false, and the && keeps later files from being written.
    for (int n = 1; n <= shape.vbscripts; ++n)
        ok = ok && writeFile(folder + L"\\vbscripts\\module_" + number3(n) + L".vbs",
                             vbscript(claimCommand(L"vbs", n), L"vbs", n));
    for (int n = 1; n <= shape.jscripts; ++n)
        ok = ok && writeFile(folder + L"\\jscripts\\module_" + number3(n) + L".js",
                             jscript(claimCommand(L"js", n), L"js", n));
    if (shape.perlscript)
        ok = ok && writeFile(folder + L"\\perlscripts\\bench.pl",
                             jscript(claimCommand(L"pl", 1), L"pl", 1));
    if (shape.python)
        ok = ok &&
             writeFile(folder + L"\\python\\bench.py", vbscript(claimCommand(L"py", 1), L"py", 1));
    return ok;
}

void removeTree(const std::wstring& folder) {
    for (const wchar_t* sub : kFolders) {
        const std::wstring dir = folder + L"\\" + sub;
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // Skips subfolders, including the entries "." and "..".
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((dir + L"\\" + entry.cFileName).c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        // RemoveDirectoryW needs an empty folder, so the files go first and the search handle is
        // closed before this call.
        RemoveDirectoryW(dir.c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring makeScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    std::wstring folder(temp, length);
    // GetTempPathW ends its path with a backslash, which would be doubled by the join below.
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    // The process id keeps benchmark runs that overlap in separate folders.
    folder += L"\\" + std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace tessarin::bench
