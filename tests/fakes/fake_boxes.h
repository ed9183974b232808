// Records every message box and answers it at once, optionally running an action first, as a
// message loop would let the host call in while the box is open.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/failure.h"
#include "platform/message_box.h"

namespace tessarin::fakes {

struct ShownBox {
    Text text;
    Text title;
    std::uint32_t style;
};

class FakeMessageBoxes : public MessageBoxes {
  public:
    int show(const Text& text, const Text& title, std::uint32_t style) override {
        shown.push_back({text, title, style});
        if (failNext) {
            failNext = false;
            throw runtimeFailure(kErrInvalidProcedureCall);
        }
        if (whileOpen) {
            auto action = std::move(whileOpen);
            whileOpen = nullptr;
            action();
        }
        return 1;  // IDOK
    }

    std::vector<ShownBox> shown;
    bool failNext = false;
    // Runs once, inside the next box, then is cleared.
    std::function<void()> whileOpen;
};

}  // namespace tessarin::fakes
