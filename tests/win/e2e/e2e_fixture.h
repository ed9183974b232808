// The end-to-end fixture: a fresh plug-in directory under TESSARIN_TEST_DIR named in the
// host's PluginDir value, the stand-in engine aliases, the messenger stand-in, the host's
// window, a watcher that records and closes every message box, and the plug-in created by
// ProgID and driven late-bound as the host drives it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostdriver/box_watcher.h"
#include "hostdriver/control_expectations.h"
#include "hostdriver/host_registry.h"
#include "hostdriver/host_window.h"
#include "hostdriver/plugin_driver.h"
#include "hostdriver/stand_in_objects.h"
#include "win/windows_like/windows_like_control.h"

namespace tessarin::e2e {

using namespace tessarin::hostdriver;

struct Answer {
    CallResult call;
    std::wstring text;
    bool claimed() const { return call.result.isTrue(); }
};

struct Published {
    CallResult call;
    std::wstring name;
    long commands = 0;
    long tags = 0;
};

struct Entry {
    CallResult call;
    std::wstring name;
    std::wstring value;
    std::wstring help;
};

// Script texts that claim one command with a fixed answer and leave every other alone.
inline std::string vbsClaim(const std::string& command, const std::string& answer) {
    return "Sub ParseCommand(sCommand, sCommandArg)\n"
           "    If sCommand = \"" +
           command + "\" Then\n        CommandInfo.sResult = \"" + answer +
           "\"\n        CommandInfo.complete = \"true\"\n    End If\nEnd Sub\n";
}

inline std::string jsClaim(const std::string& command, const std::string& answer) {
    return "function ParseCommand(sCommand, sCommandArg) {\n"
           "    if (sCommand == \"" +
           command + "\") { CommandInfo.sResult = \"" + answer +
           "\"; CommandInfo.complete = \"true\"; }\n}\n";
}

inline std::wstring environmentValue(const wchar_t* name) {
    wchar_t buffer[2048];
    DWORD length = GetEnvironmentVariableW(name, buffer, 2048);
    return length > 0 && length < 2048 ? std::wstring(buffer, length) : std::wstring();
}

// The type library's own dispatch of an object's dual interface, and that interface: what a
// comparison of the object's Invoke with the type library's calls.
inline void typeLibraryDispatchOf(IDispatch* object, Microsoft::WRL::ComPtr<ITypeInfo>& info,
                                  Microsoft::WRL::ComPtr<IUnknown>& vtable) {
    Microsoft::WRL::ComPtr<ITypeInfo> dispatchInfo;
    ASSERT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &dispatchInfo), S_OK);
    HREFTYPE reference = 0;
    ASSERT_EQ(dispatchInfo->GetRefTypeOfImplType(-1, &reference), S_OK);
    ASSERT_EQ(dispatchInfo->GetRefTypeInfo(reference, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    const IID iid = attributes->guid;
    info->ReleaseTypeAttr(attributes);
    ASSERT_EQ(
        object->QueryInterface(iid, reinterpret_cast<void**>(vtable.ReleaseAndGetAddressOf())),
        S_OK);
}

// The suite runs against Wine's Script Control as it is, and again against the Windows-like
// control (windows_like_control.h). Where they differ, and nowhere else, the expectations
// differ, as control_expectations.h gives them.
inline bool windowsLikeControl() {
    return windowslike::installed();
}
inline const ControlExpectations& expectedControl() {
    return windowsLikeControl() ? kWindowsControl : kWineControl;
}
inline long numberShown(long hresult) {
    return expectedControl().shownNumber(hresult);
}

class PluginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(apartment_.result()));
        ASSERT_TRUE(boxes_.installed()) << "no message-box hook: is the null display driver set?";
        ASSERT_NE(window_.handle(), nullptr);
        dir_ = freshDirectory();
        ASSERT_EQ(setPluginDir(dir_), ERROR_SUCCESS);
        ASSERT_EQ(addStandInEngines(), ERROR_SUCCESS);
        HRESULT hr = plugin_.create();
        ASSERT_EQ(hr, S_OK) << "cannot create " << kPluginProgId << " (" << std::hex << hr
                            << "): is the DLL registered in this prefix?";
        // Where the control raises its Error event inside the failing call, every report must
        // come from it.
        if (windowsLikeControl() && expectedControl().errorEventInsideCall) {
            boxes_.onBox = [this](const BoxRecord& box) {
                if (box.title == L"Error from script." && windowslike::counters().eventDepth == 0)
                    ++reportsWithoutEvent_;
            };
        }
    }

    void TearDown() override {
        EXPECT_EQ(reportsWithoutEvent_, 0)
            << "a script error was reported after its call, not from the control's Error event";
        if (plugin_.object()) plugin_.Uninitialize();
        plugin_.release();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        addStandInEngines();
    }

    // A script file under the plug-in directory; "\n" becomes CR LF, every other byte as given.
    std::wstring writeScript(const std::wstring& relative, const std::string& text) {
        std::string bytes;
        for (char c : text) {
            if (c == '\n') bytes += '\r';
            bytes += c;
        }
        return writeBytes(relative, bytes);
    }

    std::wstring writeBytes(const std::wstring& relative, const std::string& bytes) {
        std::filesystem::path path = std::filesystem::path(dir_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return path.wstring();
    }

    CallResult initialize() { return plugin_.Initialize(3, L"user@example.com", messenger_.Get()); }

    Answer command(const std::wstring& name, const std::wstring& arg = L"",
                   const std::wstring& hostText = L"host text") {
        Answer answer{{}, hostText};
        answer.call = plugin_.ParseCommand(name, arg, conversation_.Get(), answer.text);
        return answer;
    }
    Answer tag(const std::wstring& name, const std::wstring& hostText = L"host text") {
        Answer answer{{}, hostText};
        answer.call = plugin_.ParseTag(name, conversation_.Get(), answer.text);
        return answer;
    }
    Answer notify(const std::wstring& code, const std::wstring& text, const std::wstring& contact,
                  const std::wstring& hostText = L"host text") {
        Answer answer{{}, hostText};
        answer.call = plugin_.ReceiveNotify(code, text, contact, conversation_.Get(), answer.text);
        return answer;
    }
    Published publish() {
        Published out;
        out.call = plugin_.GetPublishInfo(out.name, out.commands, out.tags);
        return out;
    }
    Entry commandEntry(long index) {
        Entry out{{}, L"keep", L"keep", L"keep"};
        out.call = plugin_.GetPublishCommandInfo(index, out.name, out.value, out.help);
        return out;
    }
    Entry tagEntry(long index) {
        Entry out{{}, L"keep", L"keep", L"keep"};
        out.call = plugin_.GetPublishTagInfo(index, out.name, out.value);
        return out;
    }

    // Boxes whose text starts with the given text.
    size_t boxesStartingWith(const std::wstring& start) const {
        size_t count = 0;
        for (const auto& box : boxes_.boxes()) count += box.text.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }

    ComApartment apartment_;
    BoxWatcher boxes_;
    HostWindow window_;
    Microsoft::WRL::ComPtr<StandInObject> messenger_ = StandInObject::messenger();
    Microsoft::WRL::ComPtr<StandInObject> plain_ = StandInObject::plain();
    Microsoft::WRL::ComPtr<StandInObject> conversation_ = StandInObject::conversationWindow();
    PluginDriver plugin_;
    std::wstring dir_;

  private:
    int reportsWithoutEvent_ = 0;

    static std::wstring freshDirectory() {
        std::wstring root = winePathOf(environmentValue(L"TESSARIN_TEST_DIR"));
        if (root.empty()) {
            wchar_t temp[MAX_PATH];
            GetTempPathW(MAX_PATH, temp);
            root = std::wstring(temp) + L"tessarin-e2e";
        }
        while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::wstring leaf;
        for (char c : name)
            leaf += (isalnum(static_cast<unsigned char>(c)) || c == '.') ? wchar_t(c) : L'_';
        std::wstring dir = root + L"\\" + leaf;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        std::filesystem::create_directories(dir);
        return dir;
    }
};

}  // namespace tessarin::e2e
