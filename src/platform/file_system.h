// The file system as the loader sees it, and the system ANSI code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/text.h"

namespace tessarin {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Names (without folder) of the plain files matching a wildcard pattern such as
    // C:\dir\folder\*.ext*, in the order the platform lists them. Folders and files marked
    // hidden or system are left out; a folder that does not exist lists nothing. Any other
    // failure of the listing is a Failure naming the pattern, never an empty list.
    virtual std::vector<Text> list(const Text& pattern) = 0;
    // The whole file, as many bytes as its size when opened; a Failure naming the file when it
    // cannot be opened or read.
    virtual std::vector<std::uint8_t> readAll(const Text& path) = 0;
    // Folder of the plug-in's own module file, without a trailing separator.
    virtual Text moduleFolder() = 0;
};

class CodePage {
  public:
    virtual ~CodePage() = default;
    // Decodes bytes in the system ANSI code page; every byte is consumed, NULs included.
    virtual Text decode(const std::uint8_t* bytes, std::size_t count) = 0;
    // Encodes a text in the system ANSI code page.
    virtual std::string encode(const Text& text) = 0;
};

}  // namespace tessarin
