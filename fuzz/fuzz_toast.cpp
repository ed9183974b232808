// The toast and display-name requests with any texts (NULs and lone surrogates included) and
// any receiver answer, sent directly or through Helper. While each send is in progress the
// record and the memory its addresses point at are checked unit by unit against the expected
// texts, then the recorded message is checked against the rules of the two requests.
#include <cstdint>
#include <string>

#include "fakes/fake_boxes.h"
#include "fakes/fake_windows.h"
#include "fuzz_input.h"
#include "host/vantro_plugin_const.h"
#include "scriptobjects/helper.h"

namespace tessarin::fuzzing {
namespace {

constexpr std::size_t kToastMessageUnits = 255;

struct Expected {
    bool toast = true;
    Text message, title, program, name;
    bool playSound = false;
    // The caller's texts: the request must point at copies of its own, not at these.
    const Text* callerTexts[3] = {nullptr, nullptr, nullptr};
};

bool pointsInto(std::uintptr_t address, const Text* text) {
    if (text == nullptr || text->empty()) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(text->data());
    return address >= begin && address < begin + text->size() * sizeof(char16_t);
}

// The text at an address, which must hold exactly `expected` and then a NUL.
void checkTextAt(std::uintptr_t address, const Text& expected, const char* what) {
    expect(address != 0, what, "address 0");
    const auto* units = reinterpret_cast<const char16_t*>(address);
    expectText(Text(units, expected.size()), expected, what);
    expect(units[expected.size()] == u'\0', what, "no NUL after the text");
}

// Checks each send while the sender's memory is still alive, then records it as the fake does.
class CheckingWindows : public fakes::FakeWindowMessages {
  public:
    std::intptr_t sendMessage(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        expect(pending != nullptr, "send outside a request");
        const Expected& e = *pending;
        expect(wParam != 0, "wParam 0");
        if (e.toast) {
            const ToastInfo& info = *reinterpret_cast<const ToastInfo*>(wParam);
            checkTextAt(info.message, e.message, "toast message");
            if (e.title.empty())
                expect(info.title == 0, "empty title not 0");
            else
                checkTextAt(info.title, e.title, "toast title");
            if (e.program.empty())
                expect(info.program == 0, "empty program not 0");
            else
                checkTextAt(info.program, e.program, "toast program");
            for (const Text* caller : e.callerTexts) {
                expect(!pointsInto(info.message, caller), "message not a private copy");
                expect(!pointsInto(info.title, caller), "title not a private copy");
                expect(!pointsInto(info.program, caller), "program not a private copy");
            }
        } else {
            checkTextAt(wParam, e.name, "new name");
            expect(!pointsInto(wParam, e.callerTexts[0]), "name not a private copy");
        }
        return FakeWindowMessages::sendMessage(window, message, wParam, lParam);
    }

    const Expected* pending = nullptr;
};

}  // namespace
}  // namespace tessarin::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarin;
    using namespace tessarin::fuzzing;
    FuzzInput in(data, size);
    CheckingWindows windows;
    fakes::FakeMessageBoxes boxes;
    Helper helper(HelperServices{boxes, windows});

    for (int step = 0; step < 16 && !in.empty(); ++step) {
        const std::uint8_t op = in.u8();
        const bool viaHelper = op & 0x02;
        windows.answer = (op & 0x04) ? 0 : static_cast<std::intptr_t>(in.i32());
        Expected e;
        e.toast = (op & 0x01) == 0;
        const std::size_t sendsBefore = windows.sent().size();
        bool result = false;
        if (e.toast) {
            const Text message = in.text(400);
            const Text title = in.text(400);
            const Text program = in.text(400);
            e.playSound = op & 0x08;
            e.message = message.substr(0, kToastMessageUnits);
            e.title = title;
            e.program = program;
            e.callerTexts[0] = &message;
            e.callerTexts[1] = &title;
            e.callerTexts[2] = &program;
            windows.pending = &e;
            result = viaHelper ? helper.DisplayToast(message, title, program, e.playSound)
                               : SendToastMessage(windows, message, title, program, e.playSound);
            expect(result, "toast result not true");
        } else {
            const Text name = in.text(400);
            e.name = name;
            e.callerTexts[0] = &name;
            windows.pending = &e;
            result = viaHelper ? helper.SetNewName(name) : SendSetNameMessage(windows, name);
            expect(result == (windows.answer != 0), "name result", std::to_string(windows.answer));
        }
        windows.pending = nullptr;

        // One registration and one send per request, to every top-level window.
        const char* name = e.toast ? kToastMessageName : kSetNameMessageName;
        expect(windows.registrations.size() == static_cast<std::size_t>(step) + 1, "registrations");
        expect(windows.registrations.back() == name, "registered name");
        expect(windows.sent().size() == sendsBefore + 1, "one send per request");
        const fakes::SentMessage& sent = windows.sent().back();
        expect(sent.name == name, "message number of the registered name");
        expect(sent.window == kAllTopLevelWindows, "window not -1");
        expect(sent.lParam == 1, "lParam not 1");
        if (e.toast) {
            expect(sent.toast.soundFlag == (e.playSound ? -1 : 0), "sound flag");
            expect(sent.toast.reserved == 0, "fifth field not 0");
            expect(sent.toast.message != 0, "message address not set");
            expect((sent.toast.title == 0) == e.title.empty(), "title 0 iff empty");
            expect((sent.toast.program == 0) == e.program.empty(), "program 0 iff empty");
        }
        expect(boxes.shown.empty(), "a request showed a box");
    }
    return 0;
}
