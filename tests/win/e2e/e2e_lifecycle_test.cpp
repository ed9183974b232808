// Start-up and shut-down of the plug-in as the host drives them.
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "wincom/com_ids.h"

namespace tessarin::e2e {
namespace {

// A VBScript (or, in the Python slot, stand-in VBScript) answer built from every named object.
std::string vbsNamedObjects(const std::string& command) {
    return "Sub ParseCommand(sCommand, sCommandArg)\n"
           "    If sCommand = \"" +
           command +
           "\" Then\n"
           "        RNotify.sTextToSend = \"r\"\n"
           "        CommandInfo.sResult = \"" +
           command +
           " \" & Helper.nCCUnderline & \" \" & nCCReset & \" \" & MSN.MySigninName & \" \" & "
           "RNotify.sTextToSend\n"
           "        CommandInfo.complete = \"true\"\n"
           "    End If\n"
           "End Sub\n";
}

std::string jsNamedObjects(const std::string& command) {
    // Builds the same answer as vbsNamedObjects. The sum starts with a text, so + joins the
    // numbers as text instead of adding them.
    return "function ParseCommand(sCommand, sCommandArg) {\n"
           "    if (sCommand == \"" +
           command +
           "\") {\n"
           "        RNotify.sTextToSend = \"r\";\n"
           "        CommandInfo.sResult = \"" +
           command +
           " \" + Helper.nCCUnderline + \" \" + nCCReset + \" \" + MSN.MySigninName + \" \" + "
           "RNotify.sTextToSend;\n"
           "        CommandInfo.complete = \"true\";\n"
           "    }\n"
           "}\n";
}

// A VBScript file that claims one command and registers it while publishing.
std::string vbsClaiming(const std::string& command) {
    // For "a" the script registers command "a" with the value "/a" and the tag "(a)", and it
    // answers "answer a". Each run of GetPublishInfo thus adds one command and one tag, which the
    // counts in the tests below rely on.
    return "Sub GetPublishInfo()\n"
           "    Helper.AddCommand \"" +
           command + "\", \"/" + command +
           "\", \"help\"\n"
           "    Helper.AddTag \"(" +
           command +
           ")\", \"tag value\"\n"
           "End Sub\n"
           "Sub ParseCommand(sCommand, sCommandArg)\n"
           "    If sCommand = \"" +
           command +
           "\" Then\n"
           "        CommandInfo.sResult = \"answer " +
           command +
           "\"\n"
           "        CommandInfo.complete = \"true\"\n"
           "    End If\n"
           "End Sub\n";
}

TEST_F(PluginTest, WithNoScriptFilesInitializeIsTrueAndUninitializeEmpty) {
    CallResult init = initialize();
    EXPECT_TRUE(init.result.isTrue()) << init.describe();
    EXPECT_TRUE(boxes_.boxes().empty());

    CallResult done = plugin_.Uninitialize();
    EXPECT_TRUE(done.ok()) << done.describe();
    // An Empty result is the success value here, where Initialize gives True.
    EXPECT_TRUE(done.result.isEmpty()) << done.describe();
}

TEST_F(PluginTest, HostMethodsAnswerByNameAndThereIsNoConfigure) {
    // Both the names and their numbers are checked, since a host may keep a number and call by it
    // later.
    for (const auto& [name, expected] : tessarin::ids::clsPlugs::kMembers) {
        DISPID id = DISPID_UNKNOWN;
        const std::wstring wide(name);
        EXPECT_EQ(plugin_.idOf(name, &id), S_OK) << std::string(wide.begin(), wide.end());
        EXPECT_EQ(id, expected) << std::string(wide.begin(), wide.end());
    }
    CallResult configure = plugin_.call(L"Configure", Arguments{});
    // The call must stop at the name lookup, which tells a method that does not exist from one
    // that exists and fails.
    EXPECT_FALSE(configure.nameFound);
    EXPECT_EQ(configure.hr, DISP_E_UNKNOWNNAME);
}

TEST_F(PluginTest, AllFourEnginesHoldTheNamedObjects) {
    // Each file claims a different command, so every answer can come from one engine only and a
    // missing engine cannot be covered by another.
    writeScript(L"vbscripts\\named.vbs", vbsNamedObjects("vbs"));
    writeScript(L"jscripts\\named.js", jsNamedObjects("js"));
    writeScript(L"perlscripts\\x.pl", jsNamedObjects("pl"));  // the alias runs JScript
    writeScript(L"python\\x.py", vbsNamedObjects("py"));      // the alias runs VBScript

    CallResult init = initialize();
    ASSERT_TRUE(init.result.isTrue()) << init.describe();
    for (const std::wstring name : {L"vbs", L"js", L"pl", L"py"}) {
        Answer answer = command(name);
        EXPECT_TRUE(answer.claimed()) << answer.call.describe();
        EXPECT_EQ(answer.text, name + L" 31 15 user@example.com r");
    }
    // One read of MySigninName for each of the four commands; the scripts that do not claim a
    // command never reach that expression.
    EXPECT_EQ(messenger_->reads().size(), 4u);  // the scripts read the host's own object
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PluginTest, MessengerWithoutTheMessengerInterfaceFailsWithOneBox) {
    writeScript(L"vbscripts\\a.vbs", vbsClaiming("a"));

    // plain_ is an object without the messenger interface, so it gets past the argument list and
    // fails inside start-up.
    CallResult init = plugin_.Initialize(3, L"user@example.com", plain_.Get());
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(L"Error: ", 0), 0u) << boxes_.boxes()[0].text.size();
    EXPECT_FALSE(boxes_.boxes()[0].hasIcon);
    EXPECT_EQ(boxes_.boxes()[0].buttons, 1);

    // After a failed start-up the call still returns, with False, and the host's text is replaced
    // by an empty one instead of being left as "host text".
    Answer answer = command(L"a");
    EXPECT_TRUE(answer.call.result.isFalse()) << answer.call.describe();
    EXPECT_EQ(answer.text, L"");
}

TEST_F(PluginTest, MissingPerlScriptEngineEndsStartUpBeforeAnyScriptLoads) {
    // Puts the alias back even when an ASSERT below leaves the test early, because the destructor
    // runs on every return.
    struct Restore {
        ~Restore() { addStandInEngine(StandInEngine::PerlScript); }
    } restore;
    writeScript(L"vbscripts\\a.vbs", vbsClaiming("a"));
    writeScript(L"python\\x.py", vbsClaiming("py"));
    ASSERT_EQ(removeStandInEngine(StandInEngine::PerlScript), ERROR_SUCCESS);
    // Makes sure the engine is really gone; otherwise a later failure could have some other cause.
    ASSERT_FALSE(standInEngineRegistered(StandInEngine::PerlScript));

    CallResult init = initialize();
    EXPECT_TRUE(init.result.isFalse()) << init.describe();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(L"Error: ", 0), 0u);
    // The VBScript and Python engines are still registered, yet neither script answers: one
    // missing engine stops the whole start-up.
    EXPECT_FALSE(command(L"a").claimed());
    EXPECT_FALSE(command(L"py").claimed());
}

TEST_F(PluginTest, SecondInitializeReplacesEnginesAndKeepsTheTable) {
    writeScript(L"vbscripts\\a.vbs", vbsClaiming("a"));

    ASSERT_TRUE(initialize().result.isTrue());
    // One registered command gives a count of 2.
    EXPECT_EQ(publish().commands, 2);
    CallResult again = initialize();
    ASSERT_TRUE(again.result.isTrue()) << again.describe();

    EXPECT_TRUE(command(L"a").claimed());
    // One engine set with the script once: one more registration on top of the kept entry.
    Published second = publish();
    // The kept entry and one new one give 3. If the first engine set were still running, its
    // script would register as well and the count would be 4.
    EXPECT_EQ(second.commands, 3);
    EXPECT_EQ(second.tags, 3);
    // Index 1 is the entry kept from before the second Initialize, and index 2 is the copy added
    // after it.
    EXPECT_EQ(commandEntry(2).name, L"a");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PluginTest, AfterUninitializePublishingStartsFromAFreshHelper) {
    writeScript(L"vbscripts\\a.vbs", vbsClaiming("a"));
    ASSERT_TRUE(initialize().result.isTrue());
    ASSERT_EQ(publish().commands, 2);
    ASSERT_TRUE(plugin_.Uninitialize().result.isEmpty());

    // Publishing works here without another Initialize. No script is loaded and the old entry is
    // gone, so both counts fall back to 1.
    Published fresh = publish();
    EXPECT_TRUE(fresh.call.result.isTrue()) << fresh.call.describe();
    EXPECT_EQ(fresh.name, L"Tessarin");
    EXPECT_EQ(fresh.commands, 1);
    EXPECT_EQ(fresh.tags, 1);
    // The unwritten first entry reads as 128 NUL characters.
    Entry first = commandEntry(1);
    // Index 1 can be read although nothing was registered.
    EXPECT_TRUE(first.call.ok()) << first.call.describe();
    // The length counts in this comparison, so an empty string would not match.
    EXPECT_EQ(first.name, std::wstring(128, L'\0'));
    EXPECT_FALSE(command(L"a").claimed());
}

TEST_F(PluginTest, UninitializeReleasesTheMessenger) {
    writeScript(L"vbscripts\\named.vbs", vbsNamedObjects("vbs"));
    // Taken before Initialize, so it holds only the references the test side already has.
    ULONG before = messenger_->referenceCount();
    ASSERT_TRUE(initialize().result.isTrue());
    EXPECT_GT(messenger_->referenceCount(), before);
    plugin_.Uninitialize();
    // The count must return to exactly its old value, so a reference still held by an engine or by
    // the plug-in would show. TearDown then calls Uninitialize a second time.
    EXPECT_EQ(messenger_->referenceCount(), before);
}

}  // namespace
}  // namespace tessarin::e2e
