#include <windows.h>

#include "winplatform/system_services.h"

namespace tessarin::win {

namespace {

// How long one send waits for one window of another thread. A window whose thread pumps
// answers a message within milliseconds, whether it knows the message or not; the host's own
// window normally lives on the calling thread, where the send calls it directly and no time
// limit applies. A window that has not pumped for the system's 5 seconds counts as hung and is
// passed over at once (SMTO_ABORTIFHUNG); this bounds the others, a program that is busy but
// not yet hung, to one second each, and leaves a live but slow receiver time to answer.
constexpr UINT kPerWindowTimeoutMs = 1000;

}  // namespace

std::uint32_t SystemWindowMessages::registerMessage(const std::string& name) {
    return RegisterWindowMessageA(name.c_str());
}

std::intptr_t SystemWindowMessages::sendMessage(std::uintptr_t window, std::uint32_t message,
                                                std::uintptr_t wParam, std::intptr_t lParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                            static_cast<LPARAM>(lParam), SMTO_ABORTIFHUNG | SMTO_NORMAL,
                            kPerWindowTimeoutMs, &result) == 0)
        return 0;
    return static_cast<std::intptr_t>(result);
}

}  // namespace tessarin::win
