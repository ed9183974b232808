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

// The value as text, or "Not Found"; never fails.
Text ReadRegString(RegistryApi& registry, CodePage& codePage, std::uint32_t root,
                   const Text& keyPath, const Text& valueName);

// The plug-in directory without a trailing separator added; the plug-in's own folder when the
// value is empty or cannot be read.
Text GetPluginDir(RegistryApi& registry, CodePage& codePage, FileSystem& files);

}  // namespace tessarin
