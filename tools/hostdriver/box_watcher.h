// Watches the message boxes shown on the calling thread: a WH_CBT hook sees each dialog of
// class "#32770" as it is activated, records its title and text in order, runs an action
// queued by the caller inside the box's modal loop (as a host's re-entrant call would run),
// and then closes the box with OK.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessarin::hostdriver {

struct BoxRecord {
    std::wstring title;
    std::wstring text;
    bool hasIcon = false;  // the icon control holds an icon
    int buttons = 0;       // visible push buttons
};

class BoxWatcher {
  public:
    // Installs the hook on the calling thread; one watcher per thread at a time.
    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    bool installed() const { return hook_ != nullptr && window_ != nullptr; }
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

    // The next box that opens runs this before it is closed; queued actions are taken one box
    // each, in order. The action runs in the modal loop of that box.
    void whileNextBoxOpen(std::function<void()> action);
    size_t pendingActions() const { return actions_.size(); }

    // Called for each box as it opens, before any queued action runs.
    std::function<void(const BoxRecord&)> onBox;
    // false: boxes are recorded but left open for the user to answer (no queued action runs).
    bool autoClose = true;

  private:
    static LRESULT CALLBACK cbtProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void boxActivated(HWND box);
    void runAction(HWND box, UINT_PTR ticket);

    HHOOK hook_ = nullptr;
    HWND window_ = nullptr;
    BoxWatcher* previous_ = nullptr;
    std::vector<BoxRecord> boxes_;
    std::set<HWND> open_;
    std::deque<std::function<void()>> actions_;
    std::map<UINT_PTR, std::function<void()>> running_;
    UINT_PTR nextTicket_ = 1;
};

}  // namespace tessarin::hostdriver
