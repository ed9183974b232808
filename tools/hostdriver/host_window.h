// The host's top-level window as the plug-in's window-message requests reach it: handles the
// registered messages "Vantro_DisplayToast" (wParam: address of the 20-byte toast record) and
// "Vantro_SetName" (wParam: address of the UTF-16 name) and records what they carried.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin::hostdriver {

inline constexpr wchar_t kToastMessage[] = L"Vantro_DisplayToast";
inline constexpr wchar_t kSetNameMessage[] = L"Vantro_SetName";

struct ToastRecord {
    WPARAM recordAddress = 0;
    LPARAM lParam = 0;
    // The five 32-bit fields as they were in the record.
    std::uint32_t titleAddress = 0;
    std::uint32_t messageAddress = 0;
    std::uint32_t programAddress = 0;
    std::int32_t soundFlag = 0;
    std::uint32_t reserved = 0;
    // The texts the fields point at, copied while the record was valid; a 0 address is empty.
    std::wstring title;
    std::wstring message;
    std::wstring program;
};

struct NameRecord {
    std::wstring name;
    LPARAM lParam = 0;
    LRESULT answered = 0;
};

class HostWindow {
  public:
    // Creates a hidden top-level window on the calling thread.
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return window_; }

    const std::vector<ToastRecord>& toasts() const { return toasts_; }
    const std::vector<NameRecord>& names() const { return names_; }
    void clear() {
        toasts_.clear();
        names_.clear();
    }

    // What the window answers to "Vantro_SetName".
    LRESULT setNameAnswer = 1;
    std::function<void(const ToastRecord&)> onToast;
    std::function<void(const NameRecord&)> onName;

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

    HWND window_ = nullptr;
    UINT toastMessage_ = 0;
    UINT setNameMessage_ = 0;
    std::vector<ToastRecord> toasts_;
    std::vector<NameRecord> names_;
};

}  // namespace tessarin::hostdriver
