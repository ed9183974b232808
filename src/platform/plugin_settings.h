// The plug-in's own setting, which the setup program writes and the plug-in only reads: the
// DWORD value StartWithInstalledEngines, under HKEY_CURRENT_USER\Software\Tessarin (which wins
// when the value is there, so a user without administrator rights can set it) or else under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tessarin in the 32-bit view. Only a DWORD 1 turns it on.
#pragma once

#include <cstdint>

#include "platform/registry_api.h"
#include "platform/text.h"

namespace tessarin {

inline constexpr char kSettingsKeyCurrentUser[] = "Software\\Tessarin";
inline constexpr char kSettingsKeyLocalMachine[] = "SOFTWARE\\Tessarin";
inline constexpr char kStartWithInstalledEngines[] = "StartWithInstalledEngines";

// Where a value was found.
enum class SettingPlace { Nowhere, CurrentUser, LocalMachine };

struct EngineStartSetting {
    // On: an engine that cannot be created or whose language is refused is left out, and the
    // others start; off: every engine must start.
    bool startWithInstalledEngines = false;
    SettingPlace place = SettingPlace::Nowhere;
    std::uint32_t type = 0;   // the value's registry type, when found
    bool isDword = false;     // of type DWORD and four bytes long
    std::uint32_t dword = 0;  // the number, when it is one
};

// Reads the value as it stands now; never fails (what cannot be read counts as not there).
EngineStartSetting readEngineStartSetting(RegistryApi& registry) noexcept;

// One line for people: "StartWithInstalledEngines = 1 (DWORD) in
// HKEY_CURRENT_USER\Software\Tessarin: on", or that it is not set.
Text describeEngineStartSetting(const EngineStartSetting& setting);

}  // namespace tessarin
