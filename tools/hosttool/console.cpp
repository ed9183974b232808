/*
 * Writes wide text to standard output or standard error in the form the handle behind it can take.
 */
#include "hosttool/console.h"

#include <windows.h>

#include "hostdriver/variant.h"

namespace tessarin::hostdriver {

namespace {

void write(DWORD which, const std::wstring& text) {
    HANDLE out = GetStdHandle(which);
    // A process without this standard handle gets null here; the text is then dropped.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode fails for a pipe or a file, which is how the two forms are told apart.
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::string bytes = toUtf8(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void printLine(const std::wstring& line) {
    write(STD_OUTPUT_HANDLE, line + L"\n");
}
void printError(const std::wstring& line) {
    write(STD_ERROR_HANDLE, line + L"\n");
}
void printPrompt(const std::wstring& text) {
    write(STD_OUTPUT_HANDLE, text);
}

}  // namespace tessarin::hostdriver
