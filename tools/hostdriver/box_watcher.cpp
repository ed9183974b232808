/*
 * Turns the CBT hook's notices about one thread's windows into message box records, and answers
 * those boxes without a user. The hook procedure finds its watcher through a thread-local pointer,
 * since the system passes it no context. The first activation of a box reads it and posts a
 * message: the OK command to the box, or a request to a hidden message-only window. That request
 * runs one queued action inside the box's own message loop, then posts the OK. Hook, window and
 * pointer belong to the constructing thread, so the watcher must be destroyed there too.
 */
#include "hostdriver/box_watcher.h"

#include <cwchar>

namespace tessarin::hostdriver {

namespace {

thread_local BoxWatcher* current = nullptr;

constexpr wchar_t kWindowClass[] = L"TessarinHostDriverBoxActions";
constexpr UINT kRunAction = WM_APP + 1;
constexpr int kTextControl = 0xFFFF;
constexpr int kIconControl = 0x0440;

std::wstring windowText(HWND window) {
    if (!window) return {};
    int length = GetWindowTextLengthW(window);
    // The extra element is for the terminator GetWindowTextW writes; the resize below cuts the
    // string to the characters really copied, none on failure.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

bool isDialog(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0;
}

BOOL CALLBACK countButton(HWND child, LPARAM counter) {
    wchar_t name[16] = {};
    if (GetClassNameW(child, name, 16) > 0 && _wcsicmp(name, L"Button") == 0 &&
        (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) {
        ++*reinterpret_cast<int*>(counter);
    }
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &BoxWatcher::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    hook_ = SetWindowsHookExW(WH_CBT, &BoxWatcher::cbtProc, nullptr, GetCurrentThreadId());
    // The destructor puts this pointer back, so nested watchers must be destroyed in reverse order
    // of construction.
    previous_ = current;
    current = this;
}

BoxWatcher::~BoxWatcher() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (window_) DestroyWindow(window_);
    current = previous_;
}

void BoxWatcher::whileNextBoxOpen(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

LRESULT CALLBACK BoxWatcher::cbtProc(int code, WPARAM wParam, LPARAM lParam) {
    BoxWatcher* self = current;
    if (self && code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (isDialog(window)) self->boxActivated(window);
    } else if (self && code == HCBT_DESTROYWND) {
        // Windows reuses handles, so a closed one must leave the set or a later box with the same
        // value would go unrecorded. Erasing a window that was never a box does nothing.
        self->open_.erase(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

void BoxWatcher::boxActivated(HWND box) {
    // A box is activated again when a box opened from inside it closes: count it once.
    if (!open_.insert(box).second) return;

    BoxRecord record;
    record.title = windowText(box);
    record.text = windowText(GetDlgItem(box, kTextControl));
    HWND icon = GetDlgItem(box, kIconControl);
    record.hasIcon = icon && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
    EnumChildWindows(box, &countButton, reinterpret_cast<LPARAM>(&record.buttons));
    boxes_.push_back(record);
    // The callback gets the local record, already copied into the list, so it may call clear()
    // without losing its argument.
    if (onBox) onBox(record);
    if (!autoClose) return;

    if (!actions_.empty() && window_) {
        // A std::function does not fit in a message parameter, so it waits in the map and only its
        // ticket travels.
        UINT_PTR ticket = nextTicket_++;
        running_[ticket] = std::move(actions_.front());
        actions_.pop_front();
        PostMessageW(window_, kRunAction, reinterpret_cast<WPARAM>(box),
                     static_cast<LPARAM>(ticket));
        return;  // the box is closed once the action has run
    }
    // Posted rather than sent, because the box is still being activated inside the hook; its modal
    // loop picks the command up later.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void BoxWatcher::runAction(HWND box, UINT_PTR ticket) {
    auto found = running_.find(ticket);
    if (found != running_.end()) {
        // Taken out of the map before the call, because the action may open another box and
        // re-enter this watcher.
        std::function<void()> action = std::move(found->second);
        running_.erase(found);
        try {
            action();
        } catch (...) {
            // Nothing may unwind through the window procedure.
        }
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK BoxWatcher::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunAction && current) {
        current->runAction(reinterpret_cast<HWND>(wParam), static_cast<UINT_PTR>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tessarin::hostdriver
