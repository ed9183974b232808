// --doctor in prefixes made to show one problem each: the verdict, the exit status and the
// check that names the problem. The prefix is restored after each test.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "hostdriver/host_registry.h"
#include "tool_process.h"
#include "winplatform/script_control_ids.h"

namespace tessarin::tooltest {
namespace {

using namespace tessarin::hostdriver;

// Keeps one char per wchar_t, so only ASCII text comes through unchanged. Here it serves failure
// messages, not comparisons.
std::string toNarrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

const char kVbs[] = "Sub ParseCommand(sCommand, sCommandArg)\nEnd Sub\n";
const char kJs[] = "function ParseCommand(sCommand, sCommandArg) {\n}\n";

// A registry value of the prefix, put back as it was when the test ends.
class SavedValue {
  public:
    // Reads the value at construction, so the object must exist before the test changes or deletes
    // anything. The first query, with no buffer, gets the type and size; the second fetches the
    // bytes. RRF_NOEXPAND keeps an expandable string as stored, since an expanded one would go
    // back as different text under a different type.
    SavedValue(HKEY root, std::wstring path, std::wstring name)
        : root_(root), path_(std::move(path)), name_(std::move(name)) {
        DWORD size = 0;
        if (RegGetValueW(root_, path_.c_str(), name_.empty() ? nullptr : name_.c_str(),
                         RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.resize(size);
            RegGetValueW(root_, path_.c_str(), name_.empty() ? nullptr : name_.c_str(),
                         RRF_RT_ANY | RRF_NOEXPAND, &type_, data_.data(), &size);
            present_ = true;
        }
    }
    // RegSetKeyValueW creates the subkey when it is gone, so a value comes back even after its
    // whole key was deleted. A value that was absent at the start is deleted again, whether or not
    // the test created it.
    ~SavedValue() {
        if (present_) {
            RegSetKeyValueW(root_, path_.c_str(), name_.empty() ? nullptr : name_.c_str(), type_,
                            data_.data(), static_cast<DWORD>(data_.size()));
        } else {
            RegDeleteKeyValueW(root_, path_.c_str(), name_.empty() ? nullptr : name_.c_str());
        }
    }
    // A copy would have its own destructor and write the same value a second time.
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

  private:
    HKEY root_;
    std::wstring path_;
    std::wstring name_;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> data_;
    // Stays false when the size query fails, which makes the destructor delete the value.
    bool present_ = false;
};

std::wstring controlServerKey() {
    wchar_t id[64];
    // The text form of a GUID, braces included, is 38 characters and a terminator, so 64 is
    // enough.
    StringFromGUID2(win::kScriptControl, id, 64);
    return std::wstring(L"CLSID\\") + id + L"\\InprocServer32";
}

// Each test starts from one good VBScript and one good JScript file, which is where the "2 scripts
// in 2 languages" of the verdicts comes from. A test then breaks one thing, calls doctor(), and
// reads the result through check(), verdict_ and transcript(), which describe the latest run.
class DoctorTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The doctor is started without --plugin-dir, so the folder has to be set here first.
        ASSERT_EQ(setPluginDir(dir()), ERROR_SUCCESS);
        writeScript(L"vbscripts\\greet.vbs", kVbs);
        writeScript(L"jscripts\\greet.js", kJs);
    }

    // Runs the doctor; returns its exit status and keeps the checks and the verdict.
    int doctor() {
        // Replaces the process of an earlier run, so a test can call doctor() again after changing
        // the prefix and check() sees only the new events. A tool that does not start gives -1,
        // which matches neither exit status the tests expect.
        tool_.emplace();
        if (!tool_->start({L"--doctor"}, false)) return -1;
        int code = tool_->finish();
        auto verdicts = tool_->all("verdict");
        EXPECT_EQ(verdicts.size(), 1u) << tool_->transcript();
        if (!verdicts.empty()) {
            verdict_ = verdicts[0]["text"].text;
            // The exit code inside the verdict event must be the one the process really ends with.
            EXPECT_EQ(static_cast<int>(verdicts[0]["exitCode"].number), code);
        }
        return code;
    }

    // The first check of that name (an empty one when there is none).
    Json check(const std::wstring& name) const {
        // Reads tool_ without testing it, so doctor() must have run before. A missing name fails
        // the test but does not stop it: the caller goes on with an empty Json.
        for (const Json& event : tool_->all("check")) {
            if (event["name"].text == name) return event;
        }
        ADD_FAILURE() << "no check named " << toNarrow(name) << "\n" << tool_->transcript();
        return Json{};
    }
    bool verdictStartsWith(const std::wstring& start) const {
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        return verdict_.rfind(start, 0) == 0;
    }
    std::string transcript() const { return tool_ ? tool_->transcript() : std::string(); }

    std::optional<ToolProcess> tool_;
    std::wstring verdict_;
};

TEST_F(DoctorTest, AHealthyPrefixGivesExitZeroAndTheCountOfScripts) {
    EXPECT_EQ(doctor(), 0) << transcript();
    EXPECT_EQ(verdict_, L"Tessarin will start and load 2 scripts in 2 languages") << transcript();
    // Looks at every check, so a problem that left the verdict and exit status untouched would
    // still fail here.
    for (const Json& event : tool_->all("check"))
        EXPECT_NE(event["status"].text, L"problem") << toNarrow(event["name"].text);
    EXPECT_EQ(check(L"greet.vbs")["status"].text, L"ok");
    EXPECT_EQ(check(L"Script Control")["status"].text, L"ok");
    EXPECT_EQ(check(L"process")["detail"].text, L"32-bit, as the messenger");
}

TEST_F(DoctorTest, TheReadableFormEndsWithTheVerdict) {
    ToolProcess tool;
    // The third argument turns the events off: the tool prints its readable lines, and the test
    // reads those instead.
    ASSERT_TRUE(tool.start({L"--doctor"}, false, false));
    EXPECT_EQ(tool.finish(), 0);
    ASSERT_FALSE(tool.lines.empty());
    EXPECT_EQ(tool.lines.back(), "Tessarin will start and load 2 scripts in 2 languages");
    EXPECT_EQ(tool.lines.front().rfind("ok       Windows: ", 0), 0u) << tool.transcript();
}

TEST_F(DoctorTest, NoScriptControlRegistrationStopsTheStartUp) {
    // Both values under the key are saved before the tree is deleted: the unnamed default value
    // and ThreadingModel. The destructors create the key anew.
    SavedValue server(HKEY_CLASSES_ROOT, controlServerKey(), L"");
    SavedValue threading(HKEY_CLASSES_ROOT, controlServerKey(), L"ThreadingModel");
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, controlServerKey().c_str()), ERROR_SUCCESS);
    EXPECT_EQ(doctor(), 1);
    EXPECT_TRUE(verdictStartsWith(
        L"Tessarin will show \"Error: ...\" at start-up because of the Script Control: "))
        << transcript();
    Json control = check(L"Script Control");
    EXPECT_EQ(control["status"].text, L"problem");
    EXPECT_NE(control["action"].text.find(L"regsvr32"), std::wstring::npos);
}

TEST_F(DoctorTest, MissingEnginesStopTheStartUpUnlessTheSettingSaysOtherwise) {
    // With two engines gone the verdict names PerlScript alone, while Python still gets a problem
    // check of its own.
    ASSERT_EQ(removeStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
    ASSERT_EQ(removeStandInEngine(StandInEngine::Python), ERROR_SUCCESS);
    EXPECT_EQ(doctor(), 1);
    EXPECT_TRUE(verdictStartsWith(
        L"Tessarin will show \"Error: ...\" at start-up because of the PerlScript engine: "))
        << transcript();
    EXPECT_EQ(check(L"Python engine")["status"].text, L"problem");
    EXPECT_NE(check(L"PerlScript engine")["action"].text.find(L"StartWithInstalledEngines"),
              std::wstring::npos);

    // The user's own value wins over the machine's.
    SavedValue machine(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", L"StartWithInstalledEngines");
    SavedValue user(HKEY_CURRENT_USER, L"Software\\Tessarin", L"StartWithInstalledEngines");
    // The two hives disagree on purpose: with the machine's 0 in force the run would end with 1
    // again, so exit 0 shows that the user's 1 was used.
    DWORD zero = 0, one = 1;
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", L"StartWithInstalledEngines",
                    REG_DWORD, &zero, sizeof zero);
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Tessarin", L"StartWithInstalledEngines",
                    REG_DWORD, &one, sizeof one);
    // Gives the missing Python engine a script it cannot run. That makes its check a warning,
    // while PerlScript, with no script waiting, is ok; left.py is not counted in the verdict's 2
    // scripts.
    writeScript(L"python\\left.py", "x = 1\n");
    EXPECT_EQ(doctor(), 0) << transcript();
    EXPECT_EQ(verdict_,
              L"Tessarin will start and load 2 scripts in 2 languages (see the warnings above)");
    EXPECT_NE(check(L"missing engines")["detail"].text.find(
                  L" = 1 (DWORD) in HKEY_CURRENT_USER\\Software\\Tessarin (on"),
              std::wstring::npos)
        << transcript();
    EXPECT_EQ(check(L"PerlScript engine")["status"].text, L"ok");
    EXPECT_EQ(check(L"Python engine")["status"].text, L"warning");
}

TEST_F(DoctorTest, ARegistrationOfAnotherCopyIsNamed) {
    // Puts a second copy of the DLL in the plug-in folder while the registration names another.
    // The scripts would still load, so the verdict keeps its count and adds the problem after
    // "but"; the exit status is 1 all the same.
    std::filesystem::copy_file(winePathOf(environmentText(L"TESSARIN_DLL")),
                               dir_ / L"Tessarin.dll");
    EXPECT_EQ(doctor(), 1);
    Json copy = check(L"registered copy");
    EXPECT_EQ(copy["status"].text, L"problem");
    EXPECT_NE(copy["detail"].text.find(L"changes to this one do nothing"), std::wstring::npos);
    EXPECT_TRUE(
        verdictStartsWith(L"Tessarin will start and load 2 scripts in 2 languages, but "
                          L"registered copy: "))
        << transcript();
}

TEST_F(DoctorTest, AMissingPluginDirOrFolderIsAProblem) {
    ASSERT_EQ(deletePluginDir(), ERROR_SUCCESS);
    EXPECT_EQ(doctor(), 1);
    EXPECT_EQ(check(L"PluginDir")["status"].text, L"problem");
    EXPECT_TRUE(
        verdictStartsWith(L"Tessarin will start and load 0 scripts in 0 languages, but "
                          L"PluginDir: "))
        << transcript();

    // Now the setting exists but names a folder that does not, and the problem moves from the
    // PluginDir check to the plug-in folder check.
    ASSERT_EQ(setPluginDir(dir() + L"\\gone"), ERROR_SUCCESS);
    EXPECT_EQ(doctor(), 1);
    EXPECT_EQ(check(L"plug-in folder")["status"].text, L"problem");
}

TEST_F(DoctorTest, ABrokenScriptIsNamedWithItsLine) {
    writeScript(L"vbscripts\\broken.vbs",
                "Sub ParseCommand(a, b)\n    If a = \"x\" Then\nEnd Sub\n");
    EXPECT_EQ(doctor(), 1);
    Json broken = check(L"broken.vbs");
    EXPECT_EQ(broken["status"].text, L"problem");
    EXPECT_NE(broken["detail"].text.find(L"\\vbscripts\\broken.vbs(3, "), std::wstring::npos);
    // Counted as --check counts: the engine's column 4 on that line is column 5.
    EXPECT_NE(broken["detail"].text.find(L"\\vbscripts\\broken.vbs(3, 5)"), std::wstring::npos)
        << transcript();
    EXPECT_TRUE(
        verdictStartsWith(L"Tessarin will start and load 2 scripts in 2 languages, but "
                          L"broken.vbs: "))
        << transcript();

    // Code at the top level that fails stops the start-up.
    writeScript(L"vbscripts\\broken.vbs", "Dim x\nx = 1 / 0\n");
    // The same file now compiles and fails only when it runs, at the division by zero, so the
    // verdict changes from "will start ..., but" to "will show".
    EXPECT_EQ(doctor(), 1);
    EXPECT_TRUE(verdictStartsWith(
        L"Tessarin will show \"Error: ...\" at start-up because of the broken.vbs: "))
        << transcript();
}

TEST_F(DoctorTest, AFileThePlugInCannotReadStopsTheStartUp) {
    // The text is the same valid script as greet.js, so only the handle below, opened with share
    // mode 0, can cause the problem. It must stay open until doctor() returns.
    auto path = writeScript(L"jscripts\\held.js", kJs);
    HANDLE held =
        CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int code = doctor();
    CloseHandle(held);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(check(L"held.js")["status"].text, L"problem");
    EXPECT_TRUE(verdictStartsWith(
        L"Tessarin will show \"Error: ...\" at start-up because of the held.js: "))
        << transcript();
}

TEST_F(DoctorTest, AnIgnoredFileIsAWarningOnly) {
    // Two PerlScript files add only one to the count, 2 + 1 = 3 scripts, because one of them is
    // ignored.
    writeScript(L"perlscripts\\a.pl", "x = 1;\n");
    writeScript(L"perlscripts\\b.pl", "x = 2;\n");
    EXPECT_EQ(doctor(), 0) << transcript();
    EXPECT_EQ(verdict_,
              L"Tessarin will start and load 3 scripts in 3 languages (see the warnings above)");
}

}  // namespace
}  // namespace tessarin::tooltest
