// Modal message boxes.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace tessarin {

// Style values as the system's message box takes them.
inline constexpr std::uint32_t kBoxOk = 0x0;
inline constexpr std::uint32_t kBoxIconError = 0x10;
inline constexpr std::uint32_t kBoxIconInformation = 0x40;

// The title of a box that gives none of its own.
inline constexpr char16_t kAppTitle[] = u"Tessarin";

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Blocks until the user closes the box; returns the button pressed. A Failure if the box
    // cannot be shown.
    virtual int show(const Text& text, const Text& title, std::uint32_t style) = 0;
};

}  // namespace tessarin
