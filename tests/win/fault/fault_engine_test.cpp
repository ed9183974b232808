// Start-up when a script engine cannot be had: a language the machine does not know, and a
// Script Control that cannot be created at all. Either ends start-up with one box and false,
// before any script is loaded, and a later start-up with the engine back works again.
#include <string>

#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

constexpr wchar_t kControlTreatAs[] = L"CLSID\\{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}\\TreatAs";
// A class nobody registered.
constexpr wchar_t kUnregisteredClass[] = L"{6C3B1E0A-77D4-4F0B-9A51-3D7E2C9F04B1}";

// Makes every creation of the Script Control stand in for a class that does not exist.
class ControlUnavailable {
  public:
    ControlUnavailable() {
        HKEY key = nullptr;
        status_ = RegCreateKeyExW(HKEY_CLASSES_ROOT, kControlTreatAs, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
        if (status_ != ERROR_SUCCESS) return;
        status_ = RegSetValueExW(key, nullptr, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(kUnregisteredClass),
                                 static_cast<DWORD>(sizeof kUnregisteredClass));
        RegCloseKey(key);
    }
    ~ControlUnavailable() { restore(); }
    ControlUnavailable(const ControlUnavailable&) = delete;
    ControlUnavailable& operator=(const ControlUnavailable&) = delete;

    LSTATUS status() const { return status_; }
    static void restore() { RegDeleteKeyW(HKEY_CLASSES_ROOT, kControlTreatAs); }

  private:
    LSTATUS status_ = ERROR_SUCCESS;
};

class EngineFaultTest : public PluginTest {
  protected:
    void SetUp() override {
        ControlUnavailable::restore();  // nothing left over from an earlier run
        PluginTest::SetUp();
        if (HasFatalFailure()) return;
        writeScript(L"vbscripts\\a.vbs", vbsClaim("vbs", "loaded"));
        writeScript(L"jscripts\\a.js",
                    "function ParseCommand(c, a) { if (c == \"js\") { CommandInfo.sResult = "
                    "\"loaded\"; CommandInfo.complete = \"true\"; } }\n");
    }

    // The box is titled with the failure's source: the control's own, or the plug-in's.
    void expectStartUpFailedBeforeLoading(const CallResult& init, const std::wstring& title) {
        ASSERT_TRUE(init.ok()) << init.describe();
        EXPECT_TRUE(init.result.isFalse()) << init.result.describe();
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        const BoxRecord& box = boxes_.boxes()[0];
        EXPECT_EQ(box.text.rfind(L"Error: ", 0), 0u) << toUtf8(box.text);
        EXPECT_GT(box.text.size(), 7u) << "the box gives no description";
        EXPECT_EQ(box.title, title);
        EXPECT_FALSE(box.hasIcon);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_FALSE(command(L"vbs").claimed());
        EXPECT_FALSE(command(L"js").claimed());
    }

    void expectWorkingAgain() {
        boxes_.clear();
        CallResult again = initialize();
        EXPECT_TRUE(again.result.isTrue()) << again.describe();
        EXPECT_TRUE(boxes_.boxes().empty());
        EXPECT_EQ(command(L"vbs").text, L"loaded");
        EXPECT_EQ(command(L"js").text, L"loaded");
    }
};

// The last engine to be prepared fails: the three before it are set up, but no script of any
// language is loaded.
TEST_F(EngineFaultTest, AnUnknownPythonLanguageEndsStartUpWithOneBox) {
    struct Restore {
        ~Restore() { addStandInEngine(StandInEngine::Python); }
    } restore;
    ASSERT_EQ(removeStandInEngine(StandInEngine::Python), ERROR_SUCCESS);
    ASSERT_FALSE(standInEngineRegistered(StandInEngine::Python));

    // The control gives no text of its own here: the box names the failure all the same, and
    // its title is the failure's empty source.
    expectStartUpFailedBeforeLoading(initialize(), L"");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"Error: Invalid property value");
    Published info = publish();  // the prepared engines hold no script to ask
    EXPECT_TRUE(info.call.result.isTrue()) << info.call.describe();
    EXPECT_EQ(info.commands, 1);

    ASSERT_EQ(addStandInEngine(StandInEngine::Python), ERROR_SUCCESS);
    expectWorkingAgain();
}

TEST_F(EngineFaultTest, AScriptControlThatCannotBeCreatedEndsStartUpWithOneBox) {
    {
        ControlUnavailable unavailable;
        ASSERT_EQ(unavailable.status(), ERROR_SUCCESS);
        expectStartUpFailedBeforeLoading(initialize(), L"Tessarin");
        // A second try while it is still missing fails the same way.
        boxes_.clear();
        expectStartUpFailedBeforeLoading(initialize(), L"Tessarin");
    }
    expectWorkingAgain();
}

}  // namespace
}  // namespace tessarin::e2e
