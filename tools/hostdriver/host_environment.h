// What the host tool checks and sets up around the plug-in: whether it runs under Wine, which
// of the four language engines can be found, and a private HKEY_LOCAL_MACHINE for this process
// so that writing the host's PluginDir never touches a real installation's settings.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tessarin::hostdriver {

// The ProgIDs the plug-in sets as the engines' languages, in its order.
inline constexpr const wchar_t* kEngineProgIds[] = {L"vbscript", L"JScript", L"Perlscript",
                                                    L"Python"};
// Where the redirected HKEY_LOCAL_MACHINE of the tool's process lives, under HKCU.
inline constexpr wchar_t kPrivateMachineKey[] = L"Software\\Tessarin\\HostTool\\Machine";

// ntdll exports wine_get_version only under Wine.
bool runningUnderWine();

// Whether the Script Control's class is registered with a server.
bool scriptControlAvailable();

// The ProgIDs of kEngineProgIds that CLSIDFromProgID cannot resolve.
std::vector<std::wstring> missingEngines();

// Creates HKCU\kPrivateMachineKey and maps HKEY_LOCAL_MACHINE onto it for this process
// (RegOverridePredefKey). Every later use of HKEY_LOCAL_MACHINE in the process, the plug-in's
// own reads included, then sees the private key.
LSTATUS redirectMachineKey();

}  // namespace tessarin::hostdriver
