// Member ids of the Script Control and its module collection, as the plug-in calls them.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace tessarin::bench::ids {

inline constexpr DISPID kLanguage = 0x5DC;
inline constexpr DISPID kAllowUI = 0x5E0;
inline constexpr DISPID kModules = 0x5E2;
inline constexpr DISPID kAddObject = 0x9C4;
inline constexpr DISPID kReset = 0x9C5;
inline constexpr DISPID kAddCode = 0x7D0;
inline constexpr DISPID kRun = 0x7D3;
inline constexpr DISPID kItem = DISPID_VALUE;
inline constexpr DISPID kAdd = 2;

}  // namespace tessarin::bench::ids
