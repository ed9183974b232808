// An in-memory file system with the platform's listing rules: a wildcard pattern where '*'
// stands for any run of characters and '?' for one, names and paths compared without regard
// to case, repeated separators taken as one, folders and hidden or system files left out, and
// the names listed in the order the entries were made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace tessarin::fakes {

class FakeFileSystem : public FileSystem {
  public:
    static constexpr std::uint32_t kHidden = 0x2;
    static constexpr std::uint32_t kSystem = 0x4;

    // Content as bytes (a std::string is the handiest holder for them).
    void addFile(const Text& path, std::string content, std::uint32_t attributes = 0);
    void addFolder(const Text& path, std::uint32_t attributes = 0);
    void remove(const Text& path);
    // The next reads of this path fail as for a file removed after it was listed.
    void failReadOf(const Text& path);
    // From now on, listings of this pattern (and of no other) fail as for a folder the system
    // cannot list, for example one it denies access to.
    void failListingOf(const Text& pattern);

    std::vector<Text> list(const Text& pattern) override;
    std::vector<std::uint8_t> readAll(const Text& path) override;
    Text moduleFolder() override { return moduleFolderPath; }

    // Wildcard match of a name against a pattern, without regard to case.
    static bool matches(TextView pattern, TextView name);
    // The key a path is compared by: separators unified and not repeated, lower case.
    static Text normalized(TextView path);

    Text moduleFolderPath = u"C:\\Program Files\\Tessarin";
    std::vector<Text> listings;  // every pattern listed, in order
    std::vector<Text> reads;     // every path read, in order

  private:
    struct Entry {
        Text folderKey;  // normalized folder
        Text name;
        std::string content;
        std::uint32_t attributes;
        bool isFolder;
        bool failRead = false;
    };
    Entry* find(const Text& path);

    std::vector<Entry> entries_;
    Text failingListing_;  // normalized; empty for none
};

}  // namespace tessarin::fakes
