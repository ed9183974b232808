// The tool with engines missing: the setting StartWithInstalledEngines as this machine holds
// it, or the option --start-with-installed-engines, and the session's line that says which
// languages run and which are left out.
#include <gtest/gtest.h>

#include "tool_process.h"
#include "win/support/engine_start_setting.h"

namespace tessarin::tooltest {
namespace {

const char kClaiming[] =
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    If sCommand = \"a\" Then\n"
    "        CommandInfo.sResult = \"A\"\n"
    "        CommandInfo.complete = \"true\"\n"
    "    End If\n"
    "End Sub\n";

// TearDown passes null to clear the value, and expects success even after tests that never set it.
LSTATUS setMachineSetting(const DWORD* value) {
    return testsettings::setEngineStartSetting(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", value);
}

class ToolInstalledEngines : public ToolTest {
  protected:
    void SetUp() override {
        // The base class must come first: it creates the empty directory that writeScript fills.
        ToolTest::SetUp();
        removeStandIns();
        writeScript(L"vbscripts\\claims.vbs", kClaiming);
        writeScript(L"perlscripts\\old.pl", "sub ParseCommand { }\n");
    }
    void TearDown() override {
        // EXPECT rather than ASSERT, so that the base TearDown still runs and restores the engines
        // if clearing fails.
        EXPECT_EQ(setMachineSetting(nullptr), ERROR_SUCCESS);
        ToolTest::TearDown();
    }
    // Runs the session, and checks what every way of turning it on gives.
    void expectLeftOut(std::vector<std::wstring> args, const std::string& why) {
        ToolProcess tool;
        args.insert(args.end(), {L"--plugin-dir", dir(), L"--strict", L"-e", L"/a => A"});
        ASSERT_TRUE(tool.start(args, false, false));
        EXPECT_EQ(tool.finish(), 0);
        const std::string text = tool.transcript();
        SCOPED_TRACE(text);
        // The reason must start right after the parenthesis, but what follows it is left open.
        // That lets the private registry case pass a reason without a key path.
        EXPECT_NE(text.find("Languages that run: VBScript, JScript; left out, their engines not "
                            "being installed: PerlScript, Python (" +
                            why),
                  std::string::npos);
        EXPECT_NE(text.find("Some of your scripts were not loaded"), std::string::npos);
        EXPECT_NE(text.find("PerlScript: 1 file in "), std::string::npos);
        EXPECT_NE(text.find("1 passed, 0 failed"), std::string::npos);
    }
};

TEST_F(ToolInstalledEngines, TheOptionStartsTheInstalledLanguages) {
    expectLeftOut({L"--start-with-installed-engines"}, "--start-with-installed-engines");
}

TEST_F(ToolInstalledEngines, TheMachinesSettingIsFollowed) {
    const DWORD on = 1;
    ASSERT_EQ(setMachineSetting(&on), ERROR_SUCCESS);
    expectLeftOut(
        {}, "StartWithInstalledEngines = 1 (DWORD) in HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessarin");
    // The same seen through the private registry, which gets the machine's choice.
    expectLeftOut({L"--private-registry"}, "StartWithInstalledEngines = 1 (DWORD)");
}

TEST_F(ToolInstalledEngines, WithoutEitherNoLanguageRunsAndTheLineSaysWhy) {
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"-e", L"/a"}, false, false));
    // The exit status is 1 although --strict is not given.
    EXPECT_EQ(tool.finish(), 1);
    const std::string text = tool.transcript();
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("Languages that run: none; none starts while an engine is missing "
                        "(StartWithInstalledEngines is not set"),
              std::string::npos);
}

TEST_F(ToolInstalledEngines, JsonSaysWhichLanguagesRun) {
    ToolProcess tool;
    ASSERT_TRUE(tool.start(
        {L"--plugin-dir", dir(), L"--start-with-installed-engines", L"-e", L"/a"}, false));
    EXPECT_EQ(tool.finish(), 0);
    const std::string text = tool.transcript();
    SCOPED_TRACE(text);
    // This searches the raw line, not the parsed event, so the order of the keys and the lack of
    // spaces are checked too.
    EXPECT_NE(text.find("\"event\":\"languages\",\"run\":[\"VBScript\",\"JScript\"],"
                        "\"leftOut\":[\"PerlScript\",\"Python\"],"
                        "\"startWithInstalledEngines\":true"),
              std::string::npos);
}

}  // namespace
}  // namespace tessarin::tooltest
