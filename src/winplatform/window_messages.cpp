/*
 * Passes window-message calls straight to user32, with window handles carried as pointer-sized
 * integers.
 */
#include <windows.h>

#include "winplatform/system_services.h"

namespace tessarin::win {

std::uint32_t SystemWindowMessages::registerMessage(const std::string& name) {
    return RegisterWindowMessageA(name.c_str());
}

std::intptr_t SystemWindowMessages::sendMessage(std::uintptr_t window, std::uint32_t message,
                                                std::uintptr_t wParam, std::intptr_t lParam) {
    // Blocks until the window procedure has handled the message, so a hung receiver holds up the
    // caller.
    return SendMessageA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                        static_cast<LPARAM>(lParam));
}

}  // namespace tessarin::win
