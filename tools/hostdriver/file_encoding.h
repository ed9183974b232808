// What a script file's bytes mean to the plug-in, which reads them in the system's ANSI code
// page and recognises no byte-order mark: the cases an author should hear about, in words.
#pragma once

#include <string>

namespace tessarin::hostdriver {

enum class FileEncoding { Ansi, Empty, Utf8Bom, Utf16Bom, Utf16, Utf8, BadAnsi };

FileEncoding encodingOf(const std::string& bytes);
// Empty for Ansi; otherwise one sentence naming the problem and what to do.
std::wstring encodingNote(FileEncoding encoding);

}  // namespace tessarin::hostdriver
