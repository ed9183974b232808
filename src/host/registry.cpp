#include "host/registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessarin {

namespace {

// Decimal with at least three digits, leading zeros where it has fewer.
Text paddedDecimal(std::uint32_t value) {
    Text digits = decimalText(value);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
    return digits;
}

Text valueText(CodePage& codePage, std::uint32_t type, const std::vector<std::uint8_t>& buffer,
               std::uint32_t size) {
    if (type == kRegDword) {
        const std::uint32_t value = std::uint32_t{buffer[0]} | std::uint32_t{buffer[1]} << 8 |
                                    std::uint32_t{buffer[2]} << 16 | std::uint32_t{buffer[3]} << 24;
        return paddedDecimal(value);
    }
    if (type == kRegBinary) return codePage.decode(buffer.data(), buffer.size());
    // Text types: the data without its terminating NUL, never past the buffer.
    if (size == 0) return Text();
    const std::size_t count = std::min<std::size_t>(size - 1, buffer.size());
    return codePage.decode(buffer.data(), count);
}

// A string value is read in its Unicode form: the ANSI form cannot hold a folder name outside
// the code page. Whether it is read at all is decided as the ANSI query decides it: the data in
// the code page, terminating NUL included, must fit the buffer's 2048 bytes. Each UTF-16 unit
// takes at least one ANSI byte, so the data of a value that fits arrives whole in a buffer of
// 2048 units. Every other type, and a Unicode query that fails, is left to the ANSI query.
enum class UnicodeRead { Read, TooLarge, NotAString };

UnicodeRead unicodeText(RegistryApi& registry, CodePage& codePage, RegistryKey key,
                        const Text& valueName, Text& out) {
    std::vector<std::uint8_t> buffer(2 * std::size_t{kRegistryBufferSize}, 0);
    std::uint32_t size = 2 * kRegistryBufferSize;
    std::uint32_t type = 0;
    if (registry.queryUnicodeValue(key, valueName, type, buffer, size) != kErrorSuccess ||
        (type != kRegSz && type != kRegExpandSz))
        return UnicodeRead::NotAString;
    // Never past the buffer, whatever size the call reported.
    const std::size_t units = std::min<std::size_t>(size, buffer.size()) / 2;
    Text data(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        data[i] = static_cast<char16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8);
    if (codePage.encode(data).size() > kRegistryBufferSize) return UnicodeRead::TooLarge;
    // The text types' cut: the data without its terminating NUL.
    if (!data.empty()) data.pop_back();
    out = std::move(data);
    return UnicodeRead::Read;
}

// Queries the value on an open key (or on no key, which fails); false when it cannot be read.
bool queryText(RegistryApi& registry, CodePage& codePage, RegistryKey key, const Text& valueName,
               Text& out) {
    switch (unicodeText(registry, codePage, key, valueName, out)) {
        case UnicodeRead::Read:
            return true;
        case UnicodeRead::TooLarge:
            return false;
        case UnicodeRead::NotAString:
            break;
    }
    std::vector<std::uint8_t> buffer(kRegistryBufferSize, 0x20);
    std::uint32_t size = kRegistryBufferSize;
    std::uint32_t type = 0;
    if (registry.queryValue(key, codePage.encode(valueName), type, buffer, size) != kErrorSuccess)
        return false;
    // Whatever the call did to the buffer, decode from a full-sized one.
    buffer.resize(kRegistryBufferSize, 0x20);
    out = valueText(codePage, type, buffer, size);
    return true;
}

void closeQuietly(RegistryApi& registry, RegistryKey key) noexcept {
    try {
        registry.closeKey(key);
    } catch (...) {
        // Nothing to do about a key that will not close.
    }
}

// An unreadable value must not turn into a folder named "Not Found" under whatever the
// current directory happens to be.
Text directoryFrom(const Text& dir, FileSystem& files) {
    if (dir.empty() || dir == kNotFound) return files.moduleFolder();
    return dir;
}

}  // namespace

Text ReadRegString(RegistryApi& registry, CodePage& codePage, std::uint32_t root,
                   const Text& keyPath, const Text& valueName) {
    Text result(kNotFound);
    RegistryKey key = 0;
    try {
        // The open's own result is not needed: a failed open leaves no key, and the query
        // on no key fails in turn.
        registry.openKey(root, codePage.encode(keyPath), key);
        if (!queryText(registry, codePage, key, valueName, result)) result = kNotFound;
    } catch (...) {
        result = kNotFound;  // a step that fails leaves the value unread
    }
    closeQuietly(registry, key);
    return result;
}

Text GetPluginDir(RegistryApi& registry, CodePage& codePage, FileSystem& files) {
    return directoryFrom(
        ReadRegString(registry, codePage, kHkeyLocalMachine, kHostKeyPath, kPluginDirValue), files);
}

PluginDirReader::PluginDirReader(RegistryApi& registry, CodePage& codePage,
                                 FileSystem& files) noexcept
    : registry_(registry), codePage_(codePage), files_(files) {}

PluginDirReader::~PluginDirReader() {
    close();
}

void PluginDirReader::close() noexcept {
    if (key_ != 0) closeQuietly(registry_, key_);
    key_ = 0;
}

Text PluginDirReader::readValue() {
    Text result(kNotFound);
    try {
        // A key kept from an earlier read is tried first; when its query fails, or there is
        // none, the key is opened afresh for this read.
        if (key_ != 0 && queryText(registry_, codePage_, key_, kPluginDirValue, result))
            return result;
        close();
        registry_.openKey(kHkeyLocalMachine, codePage_.encode(kHostKeyPath), key_);
        if (key_ != 0 && queryText(registry_, codePage_, key_, kPluginDirValue, result))
            return result;
    } catch (...) {
        // A step that fails leaves the value unread.
    }
    return Text(kNotFound);
}

Text PluginDirReader::read() {
    return directoryFrom(readValue(), files_);
}

}  // namespace tessarin
