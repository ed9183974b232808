// Line output of the host tool: WriteConsoleW on a console, UTF-8 bytes on a pipe or file.
#pragma once

#include <string>

namespace tessarin::hostdriver {

void printLine(const std::wstring& line);
void printError(const std::wstring& line);
// The text as it is, with no line end (an interactive prompt).
void printPrompt(const std::wstring& text);

}  // namespace tessarin::hostdriver
