// What is left once the host is done with the plug-in: after a whole session and the release of
// the plug-in object, the module must agree to be unloaded (no object of it is alive any more)
// and every object the host lent it must be back at the reference count it started with.
#include <string>

#include "e2e_fixture.h"

namespace tessarin::e2e {
namespace {

using CanUnloadNow = HRESULT(WINAPI*)();

// DllCanUnloadNow of the plug-in's DLL as COM loaded it into this process.
CanUnloadNow canUnloadNowOfPlugin() {
    // GetModuleHandleW neither loads the DLL nor adds a reference to it, so asking does not change
    // what keeps it loaded. A DLL that is not loaded and a missing export both give null, which
    // SetUp turns into a failure.
    HMODULE module = GetModuleHandleW(L"Tessarin.dll");
    if (!module) return nullptr;
    return reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
}

const char kVbsSession[] =
    "Sub GetPublishInfo()\n"
    "    Helper.AddCommand \"vcmd\", \"/vcmd\", \"help\"\n"
    "    Helper.AddTag \"(v)\", \"vbs tag\"\n"
    "End Sub\n"
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    Select Case sCommand\n"
    "    Case \"vcmd\"\n"
    "        CommandInfo.sResult = MSN.MySigninName & \" \" & sCommandArg\n"
    "        CommandInfo.complete = \"true\"\n"
    "    Case \"toast\"\n"
    "        Helper.DisplayToast \"hello\", \"title\", \"prog\", True\n"
    "        CommandInfo.complete = \"true\"\n"
    "    Case \"name\"\n"
    "        CommandInfo.sResult = CStr(Helper.SetNewName(sCommandArg))\n"
    "        CommandInfo.complete = \"true\"\n"
    "    Case \"msg\"\n"
    "        Helper.DoMsg \"a box\"\n"
    "    Case \"fail\"\n"
    "        Err.Raise 1000, \"src\", \"desc\"\n"
    "    End Select\n"
    "End Sub\n"
    "Sub ParseTag(sTag)\n"
    "    If sTag = \"(v)\" Then CommandInfo.sResult = \"vbs tag\": CommandInfo.complete = "
    "\"true\"\n"
    "End Sub\n"
    "Sub ReceiveNotify(sNotifyCode, sText, sContactName)\n"
    "    RNotify.sTextToSend = sText\n"
    "    RNotify.complete = \"true\"\n"
    "End Sub\n";

// The global seen holds the host's messenger between calls, so the messenger's count can return to
// its start only if the engine lets go of its globals.
const char kJsSession[] =
    "var seen = MSN;\n"
    "function GetPublishInfo() { Helper.AddCommand(\"jcmd\", \"/jcmd\", \"\"); }\n"
    "function ParseCommand(c, a) {\n"
    "    if (c == \"fail\") throw new Error(\"js desc\");\n"
    "    if (c == \"jcmd\") { CommandInfo.sResult = \"js \" + seen.MyFriendlyName; "
    "CommandInfo.complete = \"true\"; }\n"
    "}\n";

const char kPerlSlot[] =
    "function GetPublishInfo() { Helper.AddTag(\"(p)\", \"perl tag\"); }\n"
    "function ParseTag(t) { if (t == \"(p)\") { CommandInfo.sResult = \"perl\"; "
    "CommandInfo.complete = \"true\"; } }\n";

// kept holds the plug-in's own Helper from inside an engine, a reference that would keep the
// module from unloading if the engine outlived the session.
const char kPythonSlot[] =
    "Set kept = Helper\n"
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    If sCommand = \"py\" Then CommandInfo.sResult = CStr(kept.nCCBold): CommandInfo.complete "
    "= "
    "\"true\"\n"
    "End Sub\n";

class LifetimeTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked before the fixture's objects are used.
        if (HasFatalFailure()) return;
        canUnloadNow_ = canUnloadNowOfPlugin();
        ASSERT_NE(canUnloadNow_, nullptr) << "the plug-in's DLL is not loaded in this process";
        // Taken before any initialize(), so the counts hold none of the plug-in's references.
        messengerRefs_ = messenger_->referenceCount();
        conversationRefs_ = conversation_->referenceCount();
        writeScript(L"vbscripts\\session.vbs", kVbsSession);
        // Puts a failed compile into every session, so that path is checked for leftovers too.
        writeScript(L"vbscripts\\broken.vbs", "Sub Broken(\n");
        writeScript(L"jscripts\\session.js", kJsSession);
        writeScript(L"perlscripts\\session.pl", kPerlSlot);
        writeScript(L"python\\session.py", kPythonSlot);
    }

    // Everything the host does in one session, with a check that it really happened.
    void runSession() {
        CallResult init = initialize();
        ASSERT_TRUE(init.result.isTrue()) << init.describe();
        Published info = publish();
        // The count is one more than the last entry number, and entry 0 fails. Two commands are
        // added, vcmd as entry 1 and jcmd as entry 2, which gives 3; the two tags give 3 likewise.
        ASSERT_EQ(info.commands, 3);
        ASSERT_EQ(info.tags, 3);
        EXPECT_EQ(commandEntry(1).name, L"vcmd");
        EXPECT_EQ(tagEntry(2).value, L"perl tag");
        EXPECT_TRUE(commandEntry(0).call.hr == DISP_E_EXCEPTION);

        EXPECT_EQ(command(L"vcmd", L"arg").text, L"user@example.com arg");
        EXPECT_EQ(command(L"jcmd").text, L"js Tessarin Host");
        EXPECT_EQ(command(L"py").text, L"2");
        EXPECT_EQ(tag(L"(v)").text, L"vbs tag");
        EXPECT_EQ(tag(L"(p)").text, L"perl");
        EXPECT_EQ(notify(L"code", L"to send", L"contact").text, L"to send");
        EXPECT_TRUE(command(L"toast").claimed());
        EXPECT_EQ(command(L"name", L"New Name").text, L"True");
        // Drops the report on broken.vbs, which would make the count below 4.
        boxes_.clear();
        command(L"msg");
        command(L"fail");
        ASSERT_EQ(boxes_.boxes().size(), 3u);  // DoMsg and one report per failing engine
        EXPECT_EQ(window_.toasts().size(), 1u);
        EXPECT_EQ(window_.names().size(), 1u);
    }

    void expectNothingLeft() {
        // The plug-in object itself keeps the module in use, so it has to go before the module is
        // asked.
        plugin_.release();
        EXPECT_EQ(canUnloadNow_(), S_OK) << "an object of the plug-in is still alive";
        EXPECT_EQ(messenger_->referenceCount(), messengerRefs_);
        EXPECT_EQ(conversation_->referenceCount(), conversationRefs_);
    }

    CanUnloadNow canUnloadNow_ = nullptr;
    ULONG messengerRefs_ = 0;
    ULONG conversationRefs_ = 0;
};

TEST_F(LifetimeTest, AWholeSessionLeavesNothingBehind) {
    // Shows that the module does refuse while something is alive, without which the later S_OK
    // would mean little.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);  // the plug-in object itself is alive
    runSession();
    CallResult down = plugin_.Uninitialize();
    EXPECT_TRUE(down.result.isEmpty()) << down.describe();
    // Uninitialize alone must give the messenger back, while the plug-in object still exists.
    EXPECT_EQ(messenger_->referenceCount(), messengerRefs_);
    expectNothingLeft();
}

TEST_F(LifetimeTest, ReleasingWithoutUninitializeLeavesNothingBehind) {
    // No Uninitialize follows, so releasing the object has to end the session by itself.
    runSession();
    expectNothingLeft();
}

TEST_F(LifetimeTest, RepeatedStartUpsAndAFailedOneLeaveNothingBehind) {
    runSession();
    // Starts again over a running session, whose engines and host references must be given up as
    // well.
    ASSERT_TRUE(initialize().result.isTrue());
    ASSERT_TRUE(plugin_.Uninitialize().result.isEmpty());
    ASSERT_TRUE(publish().call.result.isTrue());  // a fresh Helper after the shut-down
    {
        // Declared before the engine is removed, so its destructor puts the engine back even when
        // an assertion leaves the test early; later tests need it.
        struct Restore {
            ~Restore() { addStandInEngine(StandInEngine::Python); }
        } restore;
        ASSERT_EQ(removeStandInEngine(StandInEngine::Python), ERROR_SUCCESS);
        ASSERT_TRUE(initialize().result.isFalse());
    }
    expectNothingLeft();
}

TEST_F(LifetimeTest, ARestartFromInsideAScriptBoxLeavesNothingBehind) {
    ASSERT_TRUE(initialize().result.isTrue());
    CallResult nested;
    // The action runs while DoMsg's box is open, so the session is torn down and replaced with the
    // script that opened the box still on the call stack.
    boxes_.whileNextBoxOpen([&] {
        plugin_.Uninitialize();
        nested = initialize();
    });
    command(L"msg");
    EXPECT_TRUE(nested.result.isTrue()) << nested.describe();
    // This time the session ends during an error report and no new one is started.
    boxes_.whileNextBoxOpen([&] { plugin_.Uninitialize(); });
    command(L"fail");
    // Proves that both boxes opened and both actions ran; otherwise the test could pass without
    // any nested call.
    EXPECT_EQ(boxes_.pendingActions(), 0u);
    // The session is already shut down here, so this also covers a repeated Uninitialize.
    plugin_.Uninitialize();
    expectNothingLeft();
}

}  // namespace
}  // namespace tessarin::e2e
