// Runs the host tool itself (TESSARIN_HOST_TOOL) as a child process with --json, its stdin a
// pipe of the test's (or empty), its stdout and stderr captured through pipes, and reads its
// events as they come. The fixture gives each test a fresh plug-in directory.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "hostdriver/host_registry.h"
#include "tool_json.h"

namespace tessarin::tooltest {

inline std::wstring environmentText(const wchar_t* name) {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(name, buffer, 2048);
    return length > 0 && length < 2048 ? std::wstring(buffer, length) : std::wstring();
}

// One argument quoted the way CommandLineToArgvW and the C runtime split it again.
inline std::wstring quotedArgument(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

class ToolProcess {
  public:
    ~ToolProcess() {
        if (process_) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
            CloseHandle(process_);
        }
        for (HANDLE h : {input_, output_, errors_}) {
            if (h) CloseHandle(h);
        }
    }

    // Starts the tool; with interactive false its stdin is empty and it reads no lines there.
    // With json false the tool prints its readable text, kept in lines only.
    bool start(const std::vector<std::wstring>& args, bool interactive, bool json = true) {
        std::wstring tool = hostdriver::winePathOf(environmentText(L"TESSARIN_HOST_TOOL"));
        if (tool.empty()) return ADD_FAILURE() << "TESSARIN_HOST_TOOL is not set", false;
        json_ = json;
        std::wstring line = quotedArgument(tool) + (json ? L" --json" : L"");
        for (const auto& arg : args) line += L" " + quotedArgument(arg);

        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childOut = nullptr, childErr = nullptr, childIn = nullptr;
        if (!CreatePipe(&output_, &childOut, &inherit, 0) ||
            !CreatePipe(&errors_, &childErr, &inherit, 0)) {
            return ADD_FAILURE() << "CreatePipe failed", false;
        }
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errors_, HANDLE_FLAG_INHERIT, 0);
        if (interactive) {
            CreatePipe(&childIn, &input_, &inherit, 0);
            SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        } else {
            childIn = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = childErr;
        PROCESS_INFORMATION info{};
        BOOL made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                   nullptr, nullptr, &startup, &info);
        CloseHandle(childOut);
        CloseHandle(childErr);
        if (childIn && childIn != INVALID_HANDLE_VALUE) CloseHandle(childIn);
        if (!made) return ADD_FAILURE() << "cannot start " << toNarrow(line), false;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        return true;
    }

    void send(const std::string& line) {
        ASSERT_NE(input_, nullptr);
        std::string bytes = line + "\n";
        DWORD written = 0;
        ASSERT_TRUE(
            WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }

    // Reads events until one satisfies found; false after the timeout or at the end of output.
    bool waitFor(const std::function<bool(const Json&)>& found, int seconds = 120) {
        size_t checked = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            for (; checked < events.size(); ++checked) {
                if (found(events[checked])) return true;
            }
            if (!pump() && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0 && !pump()) {
                for (; checked < events.size(); ++checked) {
                    if (found(events[checked])) return true;
                }
                return false;
            }
        }
        return false;
    }

    // Ends the input and waits for the tool to exit; returns its exit code (-1 on a timeout).
    int finish(int seconds = 90) {
        if (input_) {
            CloseHandle(input_);
            input_ = nullptr;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the tool did not end; its output so far:\n" << transcript();
                TerminateProcess(process_, 99);
                return -1;
            }
            pump();
        }
        while (pump()) {
        }
        if (!pending_.empty()) takeLine(pending_), pending_.clear();
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
    }

    // All events of a kind, in order.
    std::vector<Json> all(const std::string& event) const {
        std::vector<Json> out;
        for (const auto& e : events) {
            if (e["event"].text == std::wstring(event.begin(), event.end())) out.push_back(e);
        }
        return out;
    }
    // Position of the first event of a kind from a position on (events.size() when none).
    size_t find(const std::string& event, size_t from = 0) const {
        std::wstring name(event.begin(), event.end());
        for (size_t i = from; i < events.size(); ++i) {
            if (events[i]["event"].text == name) return i;
        }
        return events.size();
    }
    std::string transcript() const {
        std::string out;
        for (const auto& line : lines) out += line + "\n";
        return out + (errorText.empty() ? "" : "stderr:\n" + errorText);
    }

    std::vector<std::string> lines;  // every stdout line as it came
    std::vector<Json> events;
    std::string errorText;

  private:
    static std::string toNarrow(const std::wstring& text) {
        return std::string(text.begin(), text.end());
    }

    // Takes what the pipes hold now; false when neither held anything.
    bool pump() {
        bool any = false;
        for (HANDLE pipe : {output_, errors_}) {
            DWORD available = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || !available)
                continue;
            std::string chunk(available, '\0');
            DWORD read = 0;
            if (!ReadFile(pipe, chunk.data(), available, &read, nullptr)) continue;
            chunk.resize(read);
            any = any || read > 0;
            if (pipe == errors_) {
                errorText += chunk;
                continue;
            }
            pending_ += chunk;
            size_t end;
            while ((end = pending_.find('\n')) != std::string::npos) {
                takeLine(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
        // The tool's window sends reach every top-level window; keep this thread answering.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (!any) Sleep(10);
        return any;
    }

    void takeLine(std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (!json_) return;
        Json event;
        std::string error;
        if (!JsonReader::parse(line, event, error) || event.type != Json::Type::Object ||
            event["event"].type != Json::Type::String) {
            ADD_FAILURE() << "not a JSON event line (" << error << "): " << line;
            return;
        }
        events.push_back(std::move(event));
    }

    bool json_ = true;
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE errors_ = nullptr;
    std::string pending_;
};

// The messages of the tool's warning events, in order.
inline std::vector<std::wstring> warningsOf(const ToolProcess& tool) {
    std::vector<std::wstring> out;
    for (const auto& e : tool.all("warning")) out.push_back(e["message"].text);
    return out;
}

// The texts that hold every part.
inline std::vector<std::wstring> holding(const std::vector<std::wstring>& texts,
                                         std::initializer_list<std::wstring> parts) {
    std::vector<std::wstring> out;
    for (const auto& text : texts) {
        bool all = true;
        for (const auto& part : parts) all = all && text.find(part) != std::wstring::npos;
        if (all) out.push_back(text);
    }
    return out;
}

class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::wstring root = hostdriver::winePathOf(environmentText(L"TESSARIN_TEST_DIR"));
        if (root.empty()) {
            wchar_t temp[MAX_PATH];
            GetTempPathW(MAX_PATH, temp);
            root = std::wstring(temp) + L"tessarin-e2e";
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::wstring leaf;
        for (char c : name) leaf += isalnum(static_cast<unsigned char>(c)) ? wchar_t(c) : L'_';
        dir_ = std::filesystem::path(root) / L"tool" / leaf;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        hostdriver::addStandInEngines();
    }

    // A script file under the plug-in directory; "\n" becomes CR LF.
    std::filesystem::path writeScript(const std::wstring& relative, const std::string& text) {
        std::filesystem::path path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (char c : text) {
            if (c == '\n') out.put('\r');
            out.put(c);
        }
        return path;
    }

    std::wstring dir() const { return dir_.wstring(); }

    // The prefix without the PerlScript and Python stand-ins (TearDown puts them back).
    void removeStandIns() {
        ASSERT_EQ(hostdriver::removeStandInEngine(hostdriver::StandInEngine::PerlScript),
                  ERROR_SUCCESS);
        ASSERT_EQ(hostdriver::removeStandInEngine(hostdriver::StandInEngine::Python),
                  ERROR_SUCCESS);
    }

    std::filesystem::path dir_;
};

}  // namespace tessarin::tooltest
