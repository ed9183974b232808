// The two window-message requests to the host: a toast and a change of display name.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "platform/window_messages.h"

namespace tessarin {

inline constexpr char kToastMessageName[] = "Vantro_DisplayToast";
inline constexpr char kSetNameMessageName[] = "Vantro_SetName";

// The record whose address a toast request carries. On the 32-bit target it is five 32-bit
// little-endian fields, 20 bytes; text addresses point at NUL-ended UTF-16 texts.
struct ToastInfo {
    std::uintptr_t title;    // 0 when the title is empty
    std::uintptr_t message;  // always set
    std::uintptr_t program;  // 0 when the program text is empty
    std::int32_t soundFlag;  // -1 or 0
    std::int32_t reserved;   // always 0
};

bool SendToastMessage(WindowMessages& windows, const Text& message, const Text& title,
                      const Text& program, bool playSound);
bool SendSetNameMessage(WindowMessages& windows, const Text& name);

}  // namespace tessarin
