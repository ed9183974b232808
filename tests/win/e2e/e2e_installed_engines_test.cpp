// Starting with the installed engines, end to end: the PerlScript and Python aliases removed
// from the prefix, or VBScript itself, with and without the setting StartWithInstalledEngines.
#include <string>

#include "e2e_fixture.h"
#include "win/support/engine_start_setting.h"
#include "wincom/com_owners.h"

namespace tessarin::e2e {
namespace {

using testsettings::setEngineStartSetting;

// A ProgID made unknown for the length of a test: its CLSID key is taken away and put back.
class HiddenProgId {
  public:
    // The class ID is read before the key is deleted, since it is needed to put the key back. If
    // it can't be read, clsid_ stays empty and hidden() is false.
    explicit HiddenProgId(std::wstring progId) : progId_(std::move(progId)) {
        const std::wstring path = progId_ + L"\\CLSID";
        wchar_t value[64] = {};
        // The size is in bytes, not characters. A class ID in braces takes 38 characters and a
        // terminator, so 64 are enough.
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                         &size) == ERROR_SUCCESS)
            clsid_ = value;
        RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    }
    ~HiddenProgId() {
        // Nothing was saved, so there is nothing to put back.
        if (clsid_.empty()) return;
        com::RegKey key;
        const std::wstring path = progId_ + L"\\CLSID";
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            key.put(), nullptr) != ERROR_SUCCESS)
            return;
        // The length is in bytes and includes the terminator: 38 characters give 39 * 2 = 78.
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid_.c_str()),
                       static_cast<DWORD>((clsid_.size() + 1) * sizeof(wchar_t)));
    }
    // True only if the ProgID was registered before and can't be looked up now, so a test that
    // asserts it knows the removal worked.
    bool hidden() const {
        CLSID clsid;
        return !clsid_.empty() && FAILED(CLSIDFromProgID(progId_.c_str(), &clsid));
    }

  private:
    std::wstring progId_;
    std::wstring clsid_;
};

class InstalledEngines : public PluginTest {
  protected:
    // The setting lives in the registry and would outlast the test, so both places are reset
    // whichever one was used.
    void TearDown() override {
        PluginTest::TearDown();
        EXPECT_EQ(setEngineStartSetting(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(setEngineStartSetting(HKEY_CURRENT_USER, L"Software\\Tessarin", nullptr),
                  ERROR_SUCCESS);
    }
    void withoutPerlScriptAndPython() {
        ASSERT_EQ(removeStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
        ASSERT_EQ(removeStandInEngine(StandInEngine::Python), ERROR_SUCCESS);
        ASSERT_FALSE(standInEngineRegistered(StandInEngine::PerlScript));
        ASSERT_FALSE(standInEngineRegistered(StandInEngine::Python));
    }
    void startWithInstalledEngines(HKEY root = HKEY_LOCAL_MACHINE,
                                   const wchar_t* path = L"SOFTWARE\\Tessarin") {
        const DWORD on = 1;
        ASSERT_EQ(setEngineStartSetting(root, path, &on), ERROR_SUCCESS);
    }
    // Each file claims its own word with its own text, so an answer shows which language is
    // running.
    void claimingScripts() {
        writeScript(L"vbscripts\\a.vbs", vbsClaim("vbs", "from vbs"));
        writeScript(L"jscripts\\a.js", jsClaim("js", "from js"));
    }
    // The boxes the start-up gave about left-out languages.
    size_t leftOutBoxes() const { return boxesStartingWith(L"Some of your scripts"); }
};

TEST_F(InstalledEngines, WithoutTheSettingAMissingPerlScriptStillEndsTheStartUp) {
    withoutPerlScriptAndPython();
    claimingScripts();
    // 0 counts as not set, as does the user's 0 over the machine's 1.
    const DWORD off = 0;
    ASSERT_EQ(setEngineStartSetting(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessarin", &off),
              ERROR_SUCCESS);
    CallResult init = initialize();
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    // One box, and its text must begin with "Error: ": rfind with position 0 looks only at the
    // start.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(L"Error: ", 0), 0u);
    // After a failed start-up no script answers, not even one whose engine is present.
    EXPECT_FALSE(command(L"vbs").claimed());

    // The second case: the machine's value is 1 but the user's is 0, and the user's wins, so the
    // start-up fails as before.
    startWithInstalledEngines();
    ASSERT_EQ(setEngineStartSetting(HKEY_CURRENT_USER, L"Software\\Tessarin", &off), ERROR_SUCCESS);
    boxes_.clear();
    init = initialize();
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    EXPECT_EQ(boxesStartingWith(L"Error: "), 1u);
}

TEST_F(InstalledEngines, WithTheSettingVBScriptAndJScriptLoadPublishAndAnswer) {
    withoutPerlScriptAndPython();
    startWithInstalledEngines();
    claimingScripts();
    writeScript(L"vbscripts\\pub.vbs",
                "Sub GetPublishInfo()\n    Helper.AddCommand \"vbs\", \"v\", \"h\"\nEnd Sub\n");

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    // Two languages are missing, but neither has a script file, so there is nothing to tell the
    // user.
    EXPECT_TRUE(boxes_.boxes().empty());
    const Answer vbs = command(L"vbs");
    EXPECT_TRUE(vbs.claimed());
    EXPECT_EQ(vbs.text, L"from vbs");
    const Answer js = command(L"js");
    EXPECT_TRUE(js.claimed());
    EXPECT_EQ(js.text, L"from js");
    // One published command gives a count of 2, as the count is one more than the entries.
    EXPECT_EQ(publish().commands, 2);
    EXPECT_EQ(commandEntry(1).name, L"vbs");
}

TEST_F(InstalledEngines, APerlScriptFileGivesOneBoxNamingPerlScriptAndItsFolder) {
    withoutPerlScriptAndPython();
    // The user's value alone turns it on.
    startWithInstalledEngines(HKEY_CURRENT_USER, L"Software\\Tessarin");
    claimingScripts();
    // The file is never run; it is there so that the missing language has something to leave out.
    writeScript(L"perlscripts\\a.pl", "sub ParseCommand { }\n");

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const BoxRecord& box = boxes_.boxes()[0];
    EXPECT_EQ(box.title, L"Tessarin");
    // The box names the language, the number of files and the full folder.
    EXPECT_NE(box.text.find(L"PerlScript: 1 file in " + dir_ + L"\\perlscripts"),
              std::wstring::npos);
    // Python is missing as well, but it has no files and so isn't mentioned.
    EXPECT_EQ(box.text.find(L"Python"), std::wstring::npos);
    EXPECT_EQ(leftOutBoxes(), 1u);
    EXPECT_TRUE(command(L"vbs").claimed());
    EXPECT_TRUE(command(L"js").claimed());
}

TEST_F(InstalledEngines, WithoutVBScriptJScriptScriptsAnswer) {
    // The ProgID comes back when this object goes out of scope, also if an ASSERT ends the test
    // early.
    HiddenProgId vbscript(L"VBScript");
    ASSERT_TRUE(vbscript.hidden());
    startWithInstalledEngines();
    claimingScripts();

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    // The stand-in Python engine names VBScript's class, not its ProgID, and stays.
    ASSERT_EQ(leftOutBoxes(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.find(L"VBScript: 1 file in " + dir_ + L"\\vbscripts"),
              std::wstring::npos);
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    // The VBScript file is left out, so its command finds no taker, while the JScript one below
    // still answers.
    EXPECT_FALSE(command(L"vbs").claimed());
    const Answer js = command(L"js");
    EXPECT_TRUE(js.claimed());
    EXPECT_EQ(js.text, L"from js");
}

// The counterpart of the test above: VBScript is just as missing, but without a file of its own
// the start-up must stay silent.
TEST_F(InstalledEngines, WithoutVBScriptAndItsFilesNothingIsShown) {
    HiddenProgId vbscript(L"VBScript");
    ASSERT_TRUE(vbscript.hidden());
    startWithInstalledEngines();
    writeScript(L"jscripts\\a.js", jsClaim("js", "from js"));

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_TRUE(command(L"js").claimed());
}

}  // namespace
}  // namespace tessarin::e2e
