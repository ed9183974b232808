// What the host tool checks and sets up around the plug-in: whether it runs under Wine, which
// of the language engines can be found, the plug-in's setting StartWithInstalledEngines, and a
// private HKEY_LOCAL_MACHINE for this process so that writing the host's PluginDir never
// touches a real installation's settings.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/plugin_settings.h"
#include "platform/script_languages.h"

namespace tessarin::hostdriver {

// Where the redirected HKEY_LOCAL_MACHINE of the tool's process lives, under HKCU.
inline constexpr wchar_t kPrivateMachineKey[] = L"Software\\Tessarin\\HostTool\\Machine";

// ntdll exports wine_get_version only under Wine.
bool runningUnderWine();

// Whether the Script Control's class is registered with a server.
bool scriptControlAvailable();

// Whether CLSIDFromProgID resolves the language's Language text (the ProgID the plug-in sets).
bool engineInstalled(const ScriptLanguage& language);
// The Language texts of kScriptLanguages that CLSIDFromProgID cannot resolve.
std::vector<std::wstring> missingEngines();

// The setting as the plug-in would read it now, through the system's registry.
EngineStartSetting readStartSetting();
// Sets StartWithInstalledEngines to DWORD 1 under HKEY_LOCAL_MACHINE\SOFTWARE\Tessarin, or
// deletes it; for the tool's private HKEY_LOCAL_MACHINE only (after redirectMachineKey).
LSTATUS setMachineStartSetting(bool on);

// Creates HKCU\kPrivateMachineKey and maps HKEY_LOCAL_MACHINE onto it for this process
// (RegOverridePredefKey). Every later use of HKEY_LOCAL_MACHINE in the process, the plug-in's
// own reads included, then sees the private key.
LSTATUS redirectMachineKey();

}  // namespace tessarin::hostdriver
