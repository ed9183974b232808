// Registered window messages sent to the top-level windows.
#pragma once

#include <cstdint>
#include <string>

namespace tessarin {

// The window handle all 32 bits set, which the system delivers to every top-level window.
inline constexpr std::uintptr_t kAllTopLevelWindows = static_cast<std::uintptr_t>(-1);

class WindowMessages {
  public:
    virtual ~WindowMessages() = default;
    // RegisterWindowMessageA: the name in the ANSI code page.
    virtual std::uint32_t registerMessage(const std::string& name) = 0;
    // SendMessageTimeoutA: blocks until the receivers have handled it, passing over a window
    // that does not answer (hung, or slower than the platform's time limit for one window);
    // the receivers' answer, 0 when the send failed.
    virtual std::intptr_t sendMessage(std::uintptr_t window, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace tessarin
