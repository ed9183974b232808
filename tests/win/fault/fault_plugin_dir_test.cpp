// Start-up with odd "PluginDir" values: names that are no usable folder, data of the wrong type
// and data larger than the reading buffer. Relative results are looked up from the process's
// current directory, so each test runs in its own one, with the folders the value would name.
#include <string>
#include <vector>

#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

class PluginDirTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        if (HasFatalFailure()) return;
        DWORD length = GetCurrentDirectoryW(MAX_PATH, previousDir_);
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
        ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
        ownFolder_ = pluginModuleFolder();
        ASSERT_FALSE(ownFolder_.empty()) << "the plug-in's DLL is not loaded in this process";
    }

    void TearDown() override {
        SetCurrentDirectoryW(previousDir_);
        if (!ownScript_.empty()) {
            DeleteFileW(ownScript_.c_str());
            RemoveDirectoryW((ownFolder_ + L"\\vbscripts").c_str());  // only when left empty
        }
        PluginTest::TearDown();
    }

    // A script in the folder of the plug-in's own module file, answering "own".
    void writeOwnFolderScript() {
        const std::wstring folder = ownFolder_ + L"\\vbscripts";
        CreateDirectoryW(folder.c_str(), nullptr);
        ownScript_ = folder + L"\\fault_own_folder.vbs";
        std::string text = vbsClaim("own", "own folder");
        std::string bytes;
        for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        HANDLE file = CreateFileW(ownScript_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, bytes.size());
    }

    void setValue(DWORD type, const std::string& bytes) {
        ASSERT_EQ(setPluginDirRaw(type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    // Initializes again; start-up must succeed without any box.
    void startCleanly() {
        boxes_.clear();
        CallResult init = initialize();
        ASSERT_TRUE(init.ok()) << init.describe();
        EXPECT_TRUE(init.result.isTrue()) << init.result.describe();
        EXPECT_TRUE(boxes_.boxes().empty());
    }

    std::wstring ownFolder_;

  private:
    static std::wstring pluginModuleFolder() {
        HMODULE module = GetModuleHandleW(L"Tessarin.dll");
        if (!module) return std::wstring();
        wchar_t path[MAX_PATH];
        DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return std::wstring();
        std::wstring folder(path, length);
        return folder.substr(0, folder.rfind(L'\\'));
    }

    wchar_t previousDir_[MAX_PATH] = {};
    std::wstring ownScript_;
};

TEST_F(PluginDirTest, AValueThatNamesNoUsableFolderLoadsNothing) {
    writeOwnFolderScript();
    writeScript(L"plain.txt", "not a folder\n");
    writeScript(L"vbscripts\\here.vbs", vbsClaim("here", "plug-in dir"));
    struct Case {
        const char* what;
        std::wstring value;
    };
    const std::vector<Case> cases = {
        {"a file", dir_ + L"\\plain.txt"},
        {"a missing folder", dir_ + L"\\missing"},
        {"a path of more than 260 characters", dir_ + L"\\" + std::wstring(300, L'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(setPluginDir(c.value), ERROR_SUCCESS);
        startCleanly();
        EXPECT_FALSE(command(L"here").claimed());
        EXPECT_FALSE(command(L"own").claimed());  // a text was read: no fall-back
    }
    // The same plug-in object loads again once the value is sound.
    ASSERT_EQ(setPluginDir(dir_), ERROR_SUCCESS);
    startCleanly();
    EXPECT_EQ(command(L"here").text, L"plug-in dir");
}

TEST_F(PluginDirTest, ADwordValueIsItsDecimalTextAsARelativeFolder) {
    writeScript(L"007\\vbscripts\\seven.vbs", vbsClaim("seven", "007"));
    writeScript(L"4294967295\\vbscripts\\top.vbs", vbsClaim("top", "all bits"));
    writeScript(L"Not Found\\vbscripts\\nf.vbs", vbsClaim("nf", "not found folder"));

    const unsigned char seven[4] = {7, 0, 0, 0};
    setValue(REG_DWORD, std::string(reinterpret_cast<const char*>(seven), 4));
    startCleanly();
    EXPECT_EQ(command(L"seven").text, L"007");
    EXPECT_FALSE(command(L"top").claimed());

    // The top bit does not make it negative, and the text is not cut to three digits.
    setValue(REG_DWORD, std::string(4, '\xFF'));
    startCleanly();
    EXPECT_EQ(command(L"top").text, L"all bits");
    EXPECT_FALSE(command(L"seven").claimed());
    EXPECT_FALSE(command(L"nf").claimed());
}

TEST_F(PluginDirTest, ABinaryValueIsTheWholeBufferAndNamesNoFolder) {
    writeOwnFolderScript();
    writeScript(L"abc\\vbscripts\\abc.vbs", vbsClaim("abc", "binary"));
    setValue(REG_BINARY, "abc");
    startCleanly();
    // "abc" and 2045 spaces: a name no folder has.
    EXPECT_FALSE(command(L"abc").claimed());
    EXPECT_FALSE(command(L"own").claimed());
}

TEST_F(PluginDirTest, AnExpandableValueIsNotExpanded) {
    const std::wstring expanded = dir_ + L"\\expanded";
    writeScript(L"expanded\\vbscripts\\x.vbs", vbsClaim("which", "expanded"));
    writeScript(L"%TESSARIN_FAULT_DIR%\\vbscripts\\x.vbs", vbsClaim("which", "literal"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"TESSARIN_FAULT_DIR", expanded.c_str()));
    struct Unset {
        ~Unset() { SetEnvironmentVariableW(L"TESSARIN_FAULT_DIR", nullptr); }
    } unset;
    setValue(REG_EXPAND_SZ, std::string("%TESSARIN_FAULT_DIR%\0", 21));
    startCleanly();
    EXPECT_EQ(command(L"which").text, L"literal");
}

// 2048 bytes with the NUL fill the buffer exactly and are read; one byte more does not fit, the
// value counts as not found, and the plug-in's own folder is used instead.
TEST_F(PluginDirTest, AValueLargerThanTheBufferFallsBackToTheOwnFolder) {
    writeOwnFolderScript();
    writeScript(L"Not Found\\vbscripts\\nf.vbs", vbsClaim("nf", "not found folder"));

    setValue(REG_SZ, std::string(2047, 'a') + '\0');
    startCleanly();
    EXPECT_FALSE(command(L"own").claimed());

    setValue(REG_SZ, std::string(2048, 'a') + '\0');
    startCleanly();
    EXPECT_EQ(command(L"own").text, L"own folder");
    EXPECT_FALSE(command(L"nf").claimed());

    // A missing value is handled the same way.
    ASSERT_EQ(deletePluginDir(), ERROR_SUCCESS);
    startCleanly();
    EXPECT_EQ(command(L"own").text, L"own folder");
    EXPECT_FALSE(command(L"nf").claimed());
}

// A plug-in directory whose name the ANSI code page cannot spell: the folder and the scripts
// in it load and answer, whatever the system's code page.
TEST_F(PluginDirTest, AFolderNameOutsideTheCodePageLoads) {
    const struct {
        const char* name;
        std::wstring folder;
    } cases[] = {
        {"Cyrillic", L"Program Files\\\u0412\u0430\u043D\u0442\u0440\u043E"},
        {"CJK", L"\u63D2\u4EF6 \u30D5\u30A9\u30EB\u30C0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeScript(c.folder + L"\\vbscripts\\a.vbs", vbsClaim("vbs", "from VBScript"));
        writeScript(c.folder + L"\\jscripts\\b.js", jsClaim("js", "from JScript"));
        ASSERT_EQ(setPluginDir(dir_ + L"\\" + c.folder), ERROR_SUCCESS);
        startCleanly();
        EXPECT_EQ(command(L"vbs").text, L"from VBScript");
        EXPECT_EQ(command(L"js").text, L"from JScript");
    }
}

}  // namespace
}  // namespace tessarin::e2e
