// The registry as a host installation sets it up: the host's plug-in directory value, and the
// stand-in engine aliases that let the PerlScript and Python slots run under Wine (the
// PerlScript slot's ProgID names the JScript engine, the Python slot's the VBScript engine).
#pragma once

#include <windows.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "platform/script_languages.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::hostdriver {

inline constexpr wchar_t kHostKeyPath[] = L"SOFTWARE\\Quendal\\Vantro2";
inline constexpr wchar_t kPluginDirValue[] = L"PluginDir";
// The VBScript engine's class; the JScript engine's is win::kJScriptEngine.
inline constexpr CLSID kVBScriptEngine = {
    0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};

enum class StandInEngine { PerlScript, Python };

// HKLM\SOFTWARE\Quendal\Vantro2 "PluginDir" as REG_SZ.
LSTATUS setPluginDir(const std::wstring& directory);
// The same value with any type and raw bytes.
LSTATUS setPluginDirRaw(DWORD type, const void* bytes, DWORD size);
LSTATUS deletePluginDir();
std::optional<std::wstring> readPluginDir();

// The ProgID the engine slot asks for (its Language text) and the engine it stands for.
const wchar_t* standInProgId(StandInEngine engine);
LSTATUS addStandInEngine(StandInEngine engine);
LSTATUS removeStandInEngine(StandInEngine engine);
LSTATUS addStandInEngines();
bool standInEngineRegistered(StandInEngine engine);

// A unix path as Wine's Z: drive sees it ("/a/b" -> "Z:\a\b"); other paths unchanged.
std::wstring winePathOf(const std::wstring& path);

}  // namespace tessarin::hostdriver
