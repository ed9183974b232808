// The StartWithInstalledEngines setting as the plug-in reads it at start-up: a DWORD under
// HKEY_CURRENT_USER\Software\Tessarin, which wins when present, else under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tessarin (32-bit view). 1 starts the plug-in with the engines
// that are installed; absent, 0 or of another type, every engine must be there.
#pragma once

#include <string>

namespace tessarin::hostdriver {

struct EngineSetting {
    bool on = false;
    bool present = false;  // a value was found (of any type)
    std::wstring value;    // as read: "1", "0", "a REG_SZ value", or empty when absent
    std::wstring where;    // the key it was read from, empty when absent
};

EngineSetting readEngineSetting();

}  // namespace tessarin::hostdriver
