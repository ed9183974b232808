#include "host/vantro_plugin_const.h"

#include <cstddef>

namespace tessarin {

// The host reads the record as five 32-bit fields; on the 32-bit target its layout must be
// exactly that.
static_assert(sizeof(void*) != 4 || sizeof(ToastInfo) == 20);
static_assert(sizeof(void*) != 4 || offsetof(ToastInfo, title) == 0);
static_assert(sizeof(void*) != 4 || offsetof(ToastInfo, message) == 4);
static_assert(sizeof(void*) != 4 || offsetof(ToastInfo, program) == 8);
static_assert(sizeof(void*) != 4 || offsetof(ToastInfo, soundFlag) == 12);
static_assert(sizeof(void*) != 4 || offsetof(ToastInfo, reserved) == 16);

namespace {
constexpr std::size_t kMaxToastMessageUnits = 255;
constexpr std::intptr_t kSendParameter = 1;

// Address of a NUL-ended text; the text must outlive the send.
std::uintptr_t addressOf(const Text& text) {
    return reinterpret_cast<std::uintptr_t>(text.c_str());
}
}  // namespace

bool SendToastMessage(WindowMessages& windows, const Text& message, const Text& title,
                      const Text& program, bool playSound) {
    // Private copies, alive until the send returns.
    const Text messageCopy = message.substr(0, kMaxToastMessageUnits);
    const Text titleCopy = title;
    const Text programCopy = program;

    ToastInfo info{};
    info.title = titleCopy.empty() ? 0 : addressOf(titleCopy);
    info.message = addressOf(messageCopy);
    info.program = programCopy.empty() ? 0 : addressOf(programCopy);
    info.soundFlag = playSound ? -1 : 0;
    info.reserved = 0;

    const std::uint32_t number = windows.registerMessage(kToastMessageName);
    windows.sendMessage(kAllTopLevelWindows, number, reinterpret_cast<std::uintptr_t>(&info),
                        kSendParameter);
    return true;  // the receivers' answer does not matter for a toast
}

bool SendSetNameMessage(WindowMessages& windows, const Text& name) {
    const Text nameCopy = name;
    const std::uint32_t number = windows.registerMessage(kSetNameMessageName);
    return windows.sendMessage(kAllTopLevelWindows, number, addressOf(nameCopy), kSendParameter) !=
           0;
}

}  // namespace tessarin
