/*
 * Turns three kinds of input into wide-string session lines: a prepared list, stdin and a UTF-8
 * script file. For stdin, a reader thread pushes lines into a locked queue and ends with an empty
 * optional, while the session's thread takes them out in next and keeps its window messages moving
 * as it waits. The queue and its event live in a Shared block that both threads own, so either may
 * finish first.
 */
#include "hosttool/line_source.h"

#include "hostdriver/variant.h"
#include "wincom/com_owners.h"

namespace tessarin::hostdriver {

namespace {

constexpr DWORD kIdleEveryMs = 250;

// Splits UTF-8 bytes into lines; a last line without an end counts.
void splitLines(const std::string& bytes, std::vector<std::wstring>& lines) {
    // Input shorter than three bytes compares unequal, so it needs no length check of its own.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(toWide(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

// Nothing here waits, so the idle callback is ignored; once the list is used up, further calls
// keep returning nothing.
std::optional<std::wstring> ListSource::next(const std::function<void()>&) {
    if (at_ >= lines_.size()) return std::nullopt;
    return lines_[at_++];
}

StdinSource::StdinSource() : shared_(std::make_shared<Shared>()) {
    shared_->input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which is how readAll learns whether to read wide
    // characters or UTF-8 bytes.
    console_ = shared_->input && shared_->input != INVALID_HANDLE_VALUE &&
               GetConsoleMode(shared_->input, &mode);
    shared_->console = console_;
    // Manual reset: the event stays set until next finds the queue empty and resets it.
    shared_->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread gets its own shared_ptr on the heap and readerMain deletes it; if no thread
    // starts, it is deleted here and the end is queued, or next would wait forever.
    auto* reference = new std::shared_ptr<Shared>(shared_);
    // The reader runs on its own; its handle is not needed.
    const com::Handle thread(
        CreateThread(nullptr, 0, &StdinSource::readerMain, reference, 0, nullptr));
    if (!thread.valid()) {
        delete reference;
        shared_->push(std::nullopt);
    }
}

StdinSource::~StdinSource() = default;

DWORD WINAPI StdinSource::readerMain(void* shared) {
    auto* reference = static_cast<std::shared_ptr<Shared>*>(shared);
    (*reference)->readAll();
    delete reference;
    return 0;
}

void StdinSource::Shared::push(std::optional<std::wstring> line) {
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(std::move(line));
    // Set under the same lock as the reset in next, so a reset cannot wipe out the signal for a
    // line just added.
    SetEvent(ready);
}

void StdinSource::Shared::readAll() {
    if (!input || input == INVALID_HANDLE_VALUE) return push(std::nullopt);
    if (console) {
        std::wstring pending;
        wchar_t buffer[512];
        DWORD read = 0;
        while (ReadConsoleW(input, buffer, 512, &read, nullptr) && read > 0) {
            pending.append(buffer, read);
            size_t end;
            // One read may hold part of a line or several lines; the unfinished rest stays in
            // pending for the next read.
            while ((end = pending.find(L'\n')) != std::wstring::npos) {
                std::wstring line = pending.substr(0, end);
                if (!line.empty() && line.back() == L'\r') line.pop_back();
                pending.erase(0, end + 1);
                push(line);
            }
        }
        if (!pending.empty()) push(pending);
        return push(std::nullopt);
    }
    std::string pending;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        pending.append(buffer, read);
        size_t end;
        // Bytes are cut at line ends before conversion, so a UTF-8 character split between two
        // reads is whole again when toWide sees it.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::vector<std::wstring> one;
            splitLines(pending.substr(0, end + 1), one);
            pending.erase(0, end + 1);
            push(one.empty() ? std::wstring() : one.front());
        }
    }
    if (!pending.empty()) {
        std::vector<std::wstring> one;
        splitLines(pending, one);
        for (auto& line : one) push(line);
    }
    push(std::nullopt);
}

std::optional<std::wstring> StdinSource::next(const std::function<void()>& idle) {
    while (true) {
        {
            std::lock_guard<std::mutex> guard(shared_->lock);
            auto& lines = shared_->lines;
            if (!lines.empty()) {
                std::optional<std::wstring> line = lines.front();
                // The end stays queued, so every later call sees it too.
                if (line) lines.pop_front();
                if (lines.empty()) ResetEvent(shared_->ready);
                return line;
            }
        }
        // The lock is released by now, so the reader can push during the wait. Idle runs only when
        // a full interval passes without a line or a message.
        DWORD waited =
            MsgWaitForMultipleObjects(1, &shared_->ready, FALSE, kIdleEveryMs, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0 + 1) {
            MSG message;
            // Empties the message queue, because the wait does not wake again for messages that
            // were already there when it was last checked.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else if (waited == WAIT_TIMEOUT && idle) {
            idle();
        }
    }
}

// Appends to lines, so entries already there come first; on failure lines is left as it was.
bool readScriptFile(const std::wstring& path, std::vector<std::wstring>& lines) {
    com::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    bool ok = true;
    // A successful read of zero bytes is the end of the file, while a failed read leaves ok false
    // and discards what was gathered.
    while ((ok = ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) && read > 0) {
        bytes.append(buffer, read);
    }
    file.reset();
    if (!ok) return false;
    splitLines(bytes, lines);
    return true;
}

}  // namespace tessarin::hostdriver
