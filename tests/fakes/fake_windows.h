// Window messages: registration by name gives stable numbers; every send is recorded, with the
// toast record and the texts it points at decoded while they are still valid.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/vantro_plugin_const.h"
#include "platform/window_messages.h"

namespace tessarin::fakes {

struct SentMessage {
    std::uintptr_t window;
    std::uint32_t message;
    std::string name;  // the registered name behind the number
    std::uintptr_t wParam;
    std::intptr_t lParam;
    ToastInfo toast{};  // copy of the record, for toast messages
    Text toastTitle{};  // the texts the record points at (empty for a 0 address)
    Text toastMessage{};
    Text toastProgram{};
    Text name16{};  // the text wParam points at, for name messages
};

class FakeWindowMessages : public WindowMessages {
  public:
    std::uint32_t registerMessage(const std::string& name) override {
        registrations.push_back(name);
        auto [it, inserted] =
            numbers.try_emplace(name, 0xC000u + static_cast<std::uint32_t>(numbers.size()));
        return it->second;
    }

    std::intptr_t sendMessage(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        SentMessage sent{window, message, nameOf(message), wParam, lParam};
        if (sent.name == kToastMessageName && wParam != 0) {
            sent.toast = *reinterpret_cast<const ToastInfo*>(wParam);
            sent.toastTitle = textAt(sent.toast.title);
            sent.toastMessage = textAt(sent.toast.message);
            sent.toastProgram = textAt(sent.toast.program);
        } else if (sent.name == kSetNameMessageName && wParam != 0) {
            sent.name16 = textAt(wParam);
        }
        sent_.push_back(sent);
        return answer;
    }

    const std::vector<SentMessage>& sent() const { return sent_; }

    std::vector<std::string> registrations;
    std::intptr_t answer = 1;  // what every receiver answers

  private:
    static Text textAt(std::uintptr_t address) {
        return address ? Text(reinterpret_cast<const char16_t*>(address)) : Text();
    }
    std::string nameOf(std::uint32_t message) const {
        for (const auto& [name, number] : numbers)
            if (number == message) return name;
        return {};
    }

    std::map<std::string, std::uint32_t> numbers;
    std::vector<SentMessage> sent_;
};

}  // namespace tessarin::fakes
