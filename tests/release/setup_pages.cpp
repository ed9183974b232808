// setup_pages: walks an interactive setup program (or uninstaller) page by page as a user
// clicking the default button would, and prints what each page shows, for the installer test
// to check: the page's header, every visible text and control, and the buttons' labels. A
// check box named with --uncheck is cleared before the button is clicked.
// Usage: setup_pages.exe [--uncheck TEXT]... PROGRAM [ARGUMENTS]
// Prints one "page" block per page, "box" blocks for message boxes (answered with their
// default button), then "exit CODE". Every wait is bounded (two minutes) and named on failure;
// a page is read once its program's window thread is idle again.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kBoundMs = 120000;
constexpr DWORD kPollMs = 100;

std::wstring textOf(HWND window) {
    wchar_t buffer[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                        5000, nullptr);
    return buffer;
}

std::wstring classOf(HWND window) {
    wchar_t buffer[64] = {};
    GetClassNameW(window, buffer, 64);
    return buffer;
}

void print(const std::wstring& line) {
    // UTF-8 lines with the control texts' line breaks shown as \n
    std::wstring shown;
    for (wchar_t c : line) {
        if (c == L'\r') continue;
        if (c == L'\n') {
            shown += L"\\n";
        } else {
            shown += c;
        }
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    std::printf("%s\n", bytes.c_str());
    std::fflush(stdout);
}

// The dialog windows of the other programs of this (test) desktop: the program started may
// hand over to another, as the uninstaller does.
BOOL CALLBACK collectTopLevel(HWND window, LPARAM data) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != GetCurrentProcessId() && IsWindowVisible(window) && classOf(window) == L"#32770")
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

BOOL CALLBACK collectChildren(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

std::vector<HWND> childrenOf(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, collectChildren, reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a window shows now: its visible controls, in order, with their kind.
std::vector<std::wstring> contentsOf(HWND window) {
    std::vector<std::wstring> lines;
    for (HWND child : childrenOf(window)) {
        if (!IsWindowVisible(child)) continue;
        std::wstring kind = classOf(child);
        std::wstring text = textOf(child);
        if (kind == L"#32770" || (text.empty() && kind != L"Edit")) continue;
        bool printable = true;  // (the header's bitmap and line carry no text worth showing)
        for (wchar_t c : text)
            printable = printable && (c >= 0x20 || c == L'\r' || c == L'\n') && c != 0xFFFF;
        if (!printable) continue;
        LONG style = GetWindowLongW(child, GWL_STYLE);
        if (kind == L"Button") {
            LONG type = style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
                bool checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
                kind = checked ? L"checked" : L"unchecked";
            } else {
                kind = IsWindowEnabled(child) ? L"button" : L"disabled button";
            }
        } else if (kind == L"Edit") {
            kind = (style & ES_READONLY) ? L"read-only field" : L"field";
        } else if (kind == L"SysTreeView32") {
            kind = L"component list";
        } else if (kind == L"RichEdit20W" || kind == L"RichEdit20A") {
            kind = L"licence";
            text = text.substr(0, 60);
        } else {
            kind = L"text";
        }
        lines.push_back(kind + L": " + text);
    }
    return lines;
}

HWND findTopLevel() {
    std::vector<HWND> windows;
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&windows));
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> uncheck;
    int first = 1;
    while (first + 1 < argc && std::wstring(argv[first]) == L"--uncheck") {
        uncheck.push_back(argv[first + 1]);
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: setup_pages [--uncheck TEXT]... PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    std::wstring command = L"\"" + std::wstring(argv[first]) + L"\"";
    for (int i = first + 1; i < argc; ++i) command += L" " + std::wstring(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "setup_pages: cannot start the program (%lu)\n", GetLastError());
        return 2;
    }
    // A page is known by its inner dialog (a new one per page), a message box by its window.
    HWND shown = nullptr;
    bool clicked = false;
    // The default button is clicked only once a second look finds the page still there with
    // the button enabled: the installing page enables its button just before the program
    // moves on to the next page by itself, and a click in between would land on that page
    // before it is seen.
    bool readySeen = false;
    DWORD quietSince = GetTickCount();
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
        if (GetTickCount() - quietSince > kBoundMs) {
            std::fprintf(stderr, "setup_pages: no new page and no enabled button for %lu s\n",
                         kBoundMs / 1000);
            TerminateProcess(process.hProcess, 99);
            return 3;
        }
        HWND window = findTopLevel();
        if (!window) continue;
        // Wait until the program's window thread is back in its message loop.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &ignored);
        bool isBox = GetDlgItem(window, 1018) == nullptr;  // 1018: the pages' area
        HWND page = window;
        if (!isBox) {
            page = nullptr;
            for (HWND child : childrenOf(window)) {
                if (GetParent(child) == window && classOf(child) == L"#32770" &&
                    IsWindowVisible(child)) {
                    page = child;
                }
            }
            if (!page) continue;
        }
        if (page != shown) {
            std::vector<std::wstring> lines = contentsOf(window);
            print(isBox ? L"box" : L"page");
            print(L"  title: " + textOf(window));
            for (const auto& line : lines) print(L"  " + line);
            shown = page;
            clicked = false;
            readySeen = false;
            quietSince = GetTickCount();
        }
        if (clicked) continue;
        for (HWND child : childrenOf(window)) {
            for (const auto& text : uncheck) {
                if (classOf(child) == L"Button" && textOf(child) == text &&
                    SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                    SendMessageW(child, BM_CLICK, 0, 0);
                }
            }
        }
        if (isBox) {
            // a message box: its default button
            LRESULT id = SendMessageW(window, DM_GETDEFID, 0, 0);
            int button = HIWORD(id) == DC_HASDEFID ? LOWORD(id) : IDOK;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
            clicked = true;
        } else {
            HWND next = GetDlgItem(window, IDOK);
            const bool ready = next && IsWindowEnabled(next);
            if (ready && readySeen) {
                PostMessageW(next, BM_CLICK, 0, 0);
                clicked = true;
            }
            readySeen = ready;
        }
        if (clicked) quietSince = GetTickCount();
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit %lu\n", code);
    return 0;
}
