// Reading the host's plug-in directory from the registry.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "platform/registry_api.h"
#include "platform/text.h"

namespace tessarin {

inline constexpr char16_t kNotFound[] = u"Not Found";
inline constexpr char16_t kHostKeyPath[] = u"SOFTWARE\\Quendal\\Vantro2";
inline constexpr char16_t kPluginDirValue[] = u"PluginDir";
inline constexpr std::uint32_t kRegistryBufferSize = 2048;

// The value as text, or "Not Found"; never fails. A string value (REG_SZ, REG_EXPAND_SZ) is read
// in its Unicode form, every other type in its ANSI form.
Text ReadRegString(RegistryApi& registry, CodePage& codePage, std::uint32_t root,
                   const Text& keyPath, const Text& valueName);

// The plug-in directory without a trailing separator added; the plug-in's own folder when the
// value is empty or cannot be read.
Text GetPluginDir(RegistryApi& registry, CodePage& codePage, FileSystem& files);

// GetPluginDir for the length of one start-up, which reads the directory before every listing
// and every file path. The host's key is opened by the first read and kept open; every read
// queries the value anew, so a value changed during the start-up is seen by the next read. A
// query that fails on the kept key (the key may have been deleted, or deleted and made anew)
// opens the key again and queries once more; a key that cannot be opened is tried again by
// the next read. The key is closed when the reader goes. Never fails.
class PluginDirReader {
  public:
    PluginDirReader(RegistryApi& registry, CodePage& codePage, FileSystem& files) noexcept;
    ~PluginDirReader();
    PluginDirReader(const PluginDirReader&) = delete;
    PluginDirReader& operator=(const PluginDirReader&) = delete;

    Text read();

  private:
    // The value as text, or "Not Found", through the kept key.
    Text readValue();
    void close() noexcept;

    RegistryApi& registry_;
    CodePage& codePage_;
    FileSystem& files_;
    RegistryKey key_ = 0;
};

}  // namespace tessarin
