// Where the host tool's session lines come from: a fixed list (the -e lines and a --script
// file), or stdin, read by a thread of its own so that the session's thread can keep pumping
// window messages and look for script changes while it waits.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::hostdriver {

class LineSource {
  public:
    virtual ~LineSource() = default;
    // The next line, or nothing at the end of the input. While it waits it calls idle now and
    // then on the calling thread.
    virtual std::optional<std::wstring> next(const std::function<void()>& idle) = 0;
    virtual bool interactive() const { return false; }
};

class ListSource final : public LineSource {
  public:
    explicit ListSource(std::vector<std::wstring> lines) : lines_(std::move(lines)) {}
    std::optional<std::wstring> next(const std::function<void()>&) override;

  private:
    std::vector<std::wstring> lines_;
    size_t at_ = 0;
};

class StdinSource final : public LineSource {
  public:
    StdinSource();
    ~StdinSource() override;
    std::optional<std::wstring> next(const std::function<void()>& idle) override;
    bool interactive() const override { return console_; }

  private:
    // Shared with the reader thread, which keeps its own reference: a reader still blocked in
    // a read when the session ends never touches freed memory.
    struct Shared {
        HANDLE input = nullptr;
        bool console = false;
        HANDLE ready = nullptr;  // set while lines holds something
        std::mutex lock;
        std::deque<std::optional<std::wstring>> lines;  // nullopt marks the end
        void push(std::optional<std::wstring> line);
        void readAll();
    };
    static DWORD WINAPI readerMain(void* shared);

    std::shared_ptr<Shared> shared_;
    bool console_ = false;
};

// The lines of a UTF-8 file (a byte-order mark is skipped; CR LF and LF both end a line).
bool readScriptFile(const std::wstring& path, std::vector<std::wstring>& lines);

}  // namespace tessarin::hostdriver
