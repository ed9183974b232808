// The registry calls the plug-in makes, as thin as the system's own: the ANSI ones, and the
// Unicode query for the text of a string value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tessarin {

inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorMoreData = 234;

using RegistryKey = std::uintptr_t;  // 0 is no key

class RegistryApi {
  public:
    virtual ~RegistryApi() = default;
    // RegOpenKeyA: the path in the ANSI code page; sets key to 0 when it fails.
    virtual std::int32_t openKey(std::uint32_t root, const std::string& path, RegistryKey& key) = 0;
    // RegQueryValueExA: data holds the buffer going in (its size is the size passed) and the
    // bytes the system left there coming out; size comes back as the value's byte size.
    virtual std::int32_t queryValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                                    std::vector<std::uint8_t>& data, std::uint32_t& size) = 0;
    // RegQueryValueExW, as queryValue: the name in UTF-16, and the data of a string value in
    // UTF-16 (size in bytes).
    virtual std::int32_t queryUnicodeValue(RegistryKey key, const Text& name, std::uint32_t& type,
                                           std::vector<std::uint8_t>& data,
                                           std::uint32_t& size) = 0;
    virtual std::int32_t closeKey(RegistryKey key) = 0;
    // RegOpenKeyExA for reading values only, in the 32-bit view of the registry; sets key to 0
    // when it fails. Only the plug-in's own settings are read this way: a platform that has
    // none to give need not offer it, and then every such key is missing.
    virtual std::int32_t openKeyToRead(std::uint32_t /*root*/, const std::string& /*path*/,
                                       RegistryKey& key) {
        key = 0;
        return kErrorFileNotFound;
    }
};

}  // namespace tessarin
