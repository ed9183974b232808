/*
 * Shows a message box without an owner window and returns the button pressed, or throws a Failure
 * with the system's error text.
 */
#include <windows.h>

#include "winplatform/system_services.h"
#include "winplatform/variant_util.h"

namespace tessarin::win {

int SystemMessageBoxes::show(const Text& text, const Text& title, std::uint32_t style) {
    int pressed = MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                              reinterpret_cast<const wchar_t*>(title.c_str()), style);
    if (pressed == 0) {
        // Taken first, before another call can replace the thread's last error.
        HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        throw Failure(errorNumberOf(hr),
                      u"The message box could not be shown: " + automationErrorText(hr));
    }
    return pressed;
}

}  // namespace tessarin::win
