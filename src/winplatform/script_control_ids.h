// The Script Control's identity as the plug-in calls it: the class, the script engine that
// takes its arguments by value, the event interface, and the fixed member ids of the control
// and of its module collection, modules and error object.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace tessarin::win {

inline constexpr CLSID kScriptControl = {
    0x0E59F1D5, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};
inline constexpr CLSID kJScriptEngine = {
    0xF414C260, 0x6AC0, 0x11CF, {0xB6, 0xD1, 0x00, 0xAA, 0x00, 0xBB, 0xBB, 0x58}};
// DScriptControlSource, the control's event interface.
inline constexpr IID kControlEvents = {
    0x8B167D60, 0x8605, 0x11D0, {0xAB, 0xCB, 0x00, 0xA0, 0xC9, 0x0F, 0xFF, 0xC0}};

namespace member {
// The control.
inline constexpr DISPID kLanguage = 0x5DC;
inline constexpr DISPID kAllowUI = 0x5E0;
inline constexpr DISPID kModules = 0x5E2;
inline constexpr DISPID kError = 0x5E3;
inline constexpr DISPID kAddObject = 0x9C4;
inline constexpr DISPID kReset = 0x9C5;
// The control and its modules.
inline constexpr DISPID kAddCode = 0x7D0;
inline constexpr DISPID kRun = 0x7D3;
// A module.
inline constexpr DISPID kModuleName = DISPID_VALUE;
// The module collection.
inline constexpr DISPID kItem = DISPID_VALUE;
inline constexpr DISPID kCount = 1;
inline constexpr DISPID kAdd = 2;
inline constexpr DISPID kNewEnum = DISPID_NEWENUM;
// The error object.
inline constexpr DISPID kNumber = 0xC9;
inline constexpr DISPID kSource = 0xCA;
inline constexpr DISPID kDescription = 0xCB;
inline constexpr DISPID kText = static_cast<DISPID>(0xFFFFFDFB);
inline constexpr DISPID kLine = 0xCE;
inline constexpr DISPID kColumn = static_cast<DISPID>(0xFFFFFDEF);
inline constexpr DISPID kClear = 0xD0;
// The control's event interface.
inline constexpr DISPID kErrorEvent = 0x0BB8;
}  // namespace member

}  // namespace tessarin::win
