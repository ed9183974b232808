// Self-registration: the class, its ProgID and the type library with its interfaces.
#pragma once

#include <windows.h>

namespace tessarin::com {

HRESULT registerServer();
// Removes what registerServer wrote, and nothing else; what is already gone is no failure.
HRESULT unregisterServer();

}  // namespace tessarin::com
