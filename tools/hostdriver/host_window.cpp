/*
 * Receives the plug-in's two registered window messages on a hidden window, copies what they point
 * at, and stores and forwards the copies. The window carries a pointer to its object from
 * WM_NCCREATE on, and the static window procedure uses it to pass each message to the object.
 * Messages the object does not claim through its handled flag go to DefWindowProcW. Records pile
 * up in two lists until they are cleared, and the optional callbacks run inside the sender's call,
 * before it gets its answer.
 */
#include "hostdriver/host_window.h"

#include <cstring>

namespace tessarin::hostdriver {

namespace {

constexpr wchar_t kWindowClass[] = L"TessarinHostDriverWindow";

// A nonzero address must point at null-terminated UTF-16 text readable in this process.
std::wstring textAt(std::uintptr_t address) {
    return address ? std::wstring(reinterpret_cast<const wchar_t*>(address)) : std::wstring();
}

}  // namespace

HostWindow::HostWindow()
    : toastMessage_(RegisterWindowMessageW(kToastMessage)),
      setNameMessage_(RegisterWindowMessageW(kSetNameMessage)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HostWindow::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    // The last argument comes back as lpCreateParams in WM_NCCREATE, which is how the window
    // procedure finds this object.
    window_ = CreateWindowExW(0, kWindowClass, L"Tessarin host", WS_OVERLAPPED, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

HostWindow::~HostWindow() {
    if (window_) {
        // DestroyWindow still sends messages. With the pointer cleared first, they take the
        // default handling and do not reach an object under destruction.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK HostWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Still null for messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO; those get
    // the default handling.
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        bool handled = false;
        LRESULT answer = self->handle(message, wParam, lParam, &handled);
        if (handled) return answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT HostWindow::handle(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    // Registration yields 0 on failure, and 0 is also WM_NULL, so without the second test a
    // WM_NULL would be taken for a toast.
    if (message == toastMessage_ && toastMessage_ != 0) {
        *handled = true;
        ToastRecord record;
        record.recordAddress = wParam;
        record.lParam = lParam;
        if (wParam) {
            std::uint32_t fields[5];
            // Copies five 4-byte fields, 20 bytes, whatever the alignment of the address. The text
            // addresses are 32 bits wide in the record and are widened only when used.
            std::memcpy(fields, reinterpret_cast<const void*>(wParam), sizeof fields);
            record.titleAddress = fields[0];
            record.messageAddress = fields[1];
            record.programAddress = fields[2];
            record.soundFlag = static_cast<std::int32_t>(fields[3]);
            record.reserved = fields[4];
            record.title = textAt(record.titleAddress);
            record.message = textAt(record.messageAddress);
            record.program = textAt(record.programAddress);
        }
        toasts_.push_back(record);
        // The callback gets the local record, not the list element, so it stays valid even if the
        // callback clears the list.
        if (onToast) onToast(record);
        return 1;
    }
    if (message == setNameMessage_ && setNameMessage_ != 0) {
        *handled = true;
        NameRecord record;
        record.name = textAt(wParam);
        record.lParam = lParam;
        record.answered = setNameAnswer;
        names_.push_back(record);
        if (onName) onName(record);
        return setNameAnswer;
    }
    return 0;
}

}  // namespace tessarin::hostdriver
