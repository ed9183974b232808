// Without the Script Control the tool says so before it speaks of engines: every script runs
// through the control, so "engines found" would mislead. The control's registration is taken
// out of the test prefix for the test and put back afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// Removes one COM server key from the registry for the length of a test and checks that the tool
// names the missing control. SetUp copies the key's values before deleting it, and TearDown writes
// them back from that copy.
constexpr wchar_t kServerKey[] = L"CLSID\\{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}\\InprocServer32";

struct SavedValue {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
};

class ToolWithoutScriptControl : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // Both lengths are reset on each pass, because the call overwrites them with the sizes
            // it found.
            DWORD nameLength = 256, type = 0, size = 4096;
            std::vector<BYTE> data(size);
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) !=
                ERROR_SUCCESS)
                break;
            data.resize(size);
            saved_.push_back({std::wstring(name, nameLength), type, data});
        }
        RegCloseKey(key);
        // Without a saved copy the key could not be restored, so the test stops before deleting
        // it.
        ASSERT_FALSE(saved_.empty());
        ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, kServerKey), ERROR_SUCCESS);
        // Set only after the delete succeeded; TearDown also runs when SetUp has failed and must
        // then leave the key alone.
        removed_ = true;
    }
    void TearDown() override {
        if (removed_) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_WRITE,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            for (const auto& value : saved_) {
                // An empty name stands for the key's default value.
                RegSetValueExW(key, value.name.empty() ? nullptr : value.name.c_str(), 0,
                               value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size()));
            }
            RegCloseKey(key);
        }
        ToolTest::TearDown();
    }

    std::vector<SavedValue> saved_;
    bool removed_ = false;
};

TEST_F(ToolWithoutScriptControl, TheMissingControlIsNamedInsteadOfTheEngines) {
    writeScript(L"vbscripts\\fine.vbs", "Sub ParseCommand(a, b)\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/a"}, false));
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    EXPECT_TRUE(tool.all("engines").empty());
    ASSERT_GE(tool.all("error").size(), 1u);
    EXPECT_NE(tool.all("error")[0]["message"].text.find(L"Script Control"), std::wstring::npos);
    // find() returns events.size() for an absent event, so this also holds when no initialize
    // event came at all.
    EXPECT_LT(tool.find("error"), tool.find("initialize"));
}

}  // namespace
}  // namespace tessarin::tooltest
