// The blocks of a VBScript file, read from its text: Sub, Function, Property, Class, If, For,
// Do, While, Select Case and With, each with the line that ends it. Wine's VBScript gives most
// compilation errors without a description; a block that is never closed is the one case the
// tool can name from the file itself, and only where its reading of the file is certain.
#pragma once

#include <optional>
#include <string>

namespace tessarin::hostdriver {

// "the Sub ParseComand that opens at line 6 has no End Sub", when the file's blocks read
// cleanly up to a block that is never closed, or one closed by the end of an outer block, and
// the engine's error is at or after that point (errorLine); nothing when any line of the file
// leaves the tool unsure.
std::optional<std::wstring> unclosedBlock(const std::wstring& text, long errorLine);

}  // namespace tessarin::hostdriver
