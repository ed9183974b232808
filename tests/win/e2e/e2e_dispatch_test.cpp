// Commands, tags and notifications offered to the scripts, and the reports of script errors.
#include <string>

#include "e2e_fixture.h"
#include "e2e_script_control.h"

namespace tessarin::e2e {
namespace {

// "claim" copies its argument into complete, which lets a test choose the claiming text. "both"
// answers without claiming, "first" claims outright, and "italic" reports Helper.nCCItalic so that
// a test can see whether another script changed it.
const char kVbsDispatch[] =
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    Select Case sCommand\n"
    "    Case \"claim\"\n"
    "        CommandInfo.sResult = \"vbs answer\"\n"
    "        CommandInfo.complete = sCommandArg\n"
    "    Case \"both\"\n"
    "        CommandInfo.sResult = \"vbs\"\n"
    "    Case \"first\"\n"
    "        CommandInfo.sResult = \"vbs first\"\n"
    "        CommandInfo.complete = \"TRUE\"\n"
    "    Case \"italic\"\n"
    "        CommandInfo.sResult = CStr(Helper.nCCItalic)\n"
    "        CommandInfo.complete = \"true\"\n"
    "    End Select\n"
    "End Sub\n"
    "Sub ParseTag(sTag)\n"
    "    If sTag = \"(mood)\" Then\n"
    "        CommandInfo.sResult = \"tag \" & sTag\n"
    "        CommandInfo.complete = \"True\"\n"
    "    End If\n"
    "End Sub\n"
    "Sub ReceiveNotify(sNotifyCode, sText, sContactName)\n"
    "    If sNotifyCode = \"vbs\" Then\n"
    "        RNotify.sTextToSend = sNotifyCode & \"|\" & sText & \"|\" & sContactName\n"
    "        RNotify.complete = \"true\"\n"
    "    End If\n"
    "End Sub\n";

// "both" quotes the answer it finds on entry, and "first" leaves a trace in Helper.nCCItalic if it
// runs at all. There is no ParseTag, so tags also cover an engine that lacks the procedure.
const char kJsDispatch[] =
    "function ParseCommand(sCommand, sCommandArg) {\n"
    "    if (sCommand == \"both\") {\n"
    "        CommandInfo.sResult = \"js saw [\" + CommandInfo.sResult + \"]\";\n"
    "        CommandInfo.complete = \"true\";\n"
    "    }\n"
    "    if (sCommand == \"first\") {\n"
    "        Helper.nCCItalic = 99;\n"
    "        CommandInfo.sResult = \"js first\";\n"
    "        CommandInfo.complete = \"true\";\n"
    "    }\n"
    "}\n"
    "function ReceiveNotify(sNotifyCode, sText, sContactName) {\n"
    "    if (sNotifyCode == \"js\") {\n"
    "        RNotify.sTextToSend = [sNotifyCode, sText, sContactName].join(\"|\");\n"
    "        RNotify.complete = \"true\";\n"
    "    }\n"
    "}\n";

TEST_F(PluginTest, OnlyTheWordTrueInAnyCaseClaims) {
    writeScript(L"vbscripts\\d.vbs", kVbsDispatch);
    ASSERT_TRUE(initialize().result.isTrue());

    struct Case {
        std::wstring complete;
        bool claims;
    };
    // The near misses show that the text is neither trimmed nor read as a number: "true " with a
    // blank fails, and so does "-1", the numeric value of VARIANT_TRUE.
    const Case cases[] = {{L"true", true},   {L"TRUE", true},   {L"True", true}, {L"tRuE", true},
                          {L"true ", false}, {L" true", false}, {L"1", false},   {L"yes", false},
                          {L"", false},      {L"-1", false}};
    for (const Case& c : cases) {
        // The second argument reaches the script as sCommandArg, which it stores in
        // CommandInfo.complete.
        Answer answer = command(L"claim", c.complete);
        std::string label(c.complete.begin(), c.complete.end());
        EXPECT_TRUE(answer.call.ok()) << label;
        EXPECT_EQ(answer.call.result.isTrue(), c.claims) << label;
        // Checked beside isTrue because a result could be neither, for example empty; an unclaimed
        // call has to give a real False.
        EXPECT_EQ(answer.call.result.isFalse(), !c.claims) << label;
        // The host's text is replaced either way; an unclaimed answer is lost.
        EXPECT_EQ(answer.text, c.claims ? L"vbs answer" : L"") << label;
    }
    // Declining a command is not an error, so none of the ten cases may open a box.
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PluginTest, ABooleanTrueIsStoredAsTheTextTrueAndClaims) {
    // Other values convert as usual: a number stays its digits and claims nothing.
    writeScript(L"vbscripts\\b.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    If sCommand = \"vbtrue\" Then CommandInfo.complete = True\n"
                "    If sCommand = \"vbfalse\" Then CommandInfo.complete = False\n"
                "    If sCommand = \"vbone\" Then CommandInfo.complete = 1\n"
                "    CommandInfo.sResult = CommandInfo.complete\n"
                "End Sub\n");
    // The same conversion is checked through the other engine and the other object, RNotify. The
    // script echoes complete into the answer, so the test sees the text that was stored.
    writeScript(L"jscripts\\b.js",
                "function ReceiveNotify(code, text, contact) {\n"
                "    if (code == \"jstrue\") RNotify.complete = true;\n"
                "    RNotify.sTextToSend = RNotify.complete;\n"
                "}\n");
    ASSERT_TRUE(initialize().result.isTrue());

    Answer vbTrue = command(L"vbtrue");
    EXPECT_TRUE(vbTrue.claimed()) << vbTrue.call.describe();
    // The stored text has a capital T. The claim ignores case, so only this comparison pins the
    // spelling.
    EXPECT_EQ(vbTrue.text, L"True");
    // False and 1 are stored as well, but neither becomes the word "true", so the command stays
    // unclaimed.
    EXPECT_TRUE(command(L"vbfalse").call.result.isFalse());
    EXPECT_TRUE(command(L"vbone").call.result.isFalse());
    Answer jsTrue = notify(L"jstrue", L"", L"");
    EXPECT_TRUE(jsTrue.claimed()) << jsTrue.call.describe();
    EXPECT_EQ(jsTrue.text, L"True");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PluginTest, EnginesAreAskedInOrderUntilOneClaims) {
    writeScript(L"vbscripts\\d.vbs", kVbsDispatch);
    writeScript(L"jscripts\\d.js", kJsDispatch);
    ASSERT_TRUE(initialize().result.isTrue());

    // VBScript answers without claiming; JScript starts from an emptied answer and claims.
    Answer both = command(L"both");
    EXPECT_TRUE(both.claimed()) << both.call.describe();
    // Had the VBScript answer "vbs" been left in place, the text would read "js saw [vbs]".
    EXPECT_EQ(both.text, L"js saw []");

    // A VBScript claim keeps JScript from running at all.
    Answer first = command(L"first");
    EXPECT_TRUE(first.claimed());
    EXPECT_EQ(first.text, L"vbs first");
    // Had the JScript "first" branch run, it would have set the shared value to 99, and "italic"
    // would answer that instead of 5.
    EXPECT_EQ(command(L"italic").text, L"5");

    // The host passes a text of its own in, which shows that the answer is emptied even when no
    // script touches it.
    Answer nobody = command(L"nobody", L"", L"host text");
    EXPECT_TRUE(nobody.call.result.isFalse()) << nobody.call.describe();
    EXPECT_EQ(nobody.text, L"");
    EXPECT_TRUE(boxes_.boxes().empty());  // missing procedures report nothing
}

TEST_F(PluginTest, TagsAndNotificationsReachTheScriptsWithTheirArguments) {
    writeScript(L"vbscripts\\d.vbs", kVbsDispatch);
    writeScript(L"jscripts\\d.js", kJsDispatch);
    ASSERT_TRUE(initialize().result.isTrue());

    // Only the VBScript file defines ParseTag; it claims "(mood)" and leaves other tags alone.
    Answer mood = tag(L"(mood)");
    EXPECT_TRUE(mood.claimed()) << mood.call.describe();
    EXPECT_EQ(mood.text, L"tag (mood)");
    Answer other = tag(L"(other)");
    EXPECT_TRUE(other.call.result.isFalse());
    EXPECT_EQ(other.text, L"");

    // The bars between the parts show that each argument arrived whole and in its place: code,
    // text, contact.
    Answer vbs = notify(L"vbs", L"is online", L"Grace");
    EXPECT_TRUE(vbs.claimed()) << vbs.call.describe();
    EXPECT_EQ(vbs.text, L"vbs|is online|Grace");
    // VBScript is asked first and declines "js", so this answer comes from the second engine. The
    // accented letter has to survive the way in and back out.
    Answer js = notify(L"js", L"is away", L"Ada \u00e9");
    EXPECT_TRUE(js.claimed()) << js.call.describe();
    EXPECT_EQ(js.text, L"js|is away|Ada \u00e9");
    Answer none = notify(L"none", L"x", L"y");
    EXPECT_TRUE(none.call.result.isFalse());
    EXPECT_EQ(none.text, L"");
    EXPECT_TRUE(boxes_.boxes().empty());
}

// One failing script, with what is needed to run it both alone in a Script Control and through the
// plug-in.
struct ErrorCase {
    const char* name;
    std::wstring language;  // of the Script Control
    // Script folder to write to; the test also picks the file extension from it.
    std::wstring folder;
    // Opening line of the report up to its trailing blank, which is part of the comparison.
    std::wstring firstLine;
    // Must stay ASCII, because the test widens it one character at a time for the Script Control.
    std::string code;
};

// gtest calls this to print a parameter, so a failure shows the case's name and not the bytes of
// the structure.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorReportTest : public PluginTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorReportTest, ShowsTheEngineErrorInOneBox) {
    const ErrorCase& c = GetParam();
    // The same code is first run outside the plug-in to learn what the engine itself reports. The
    // expected box text is built from those values, so the test does not depend on one engine's
    // wording or numbers.
    ScriptErrorValues engine = errorOfRun(c.language, std::wstring(c.code.begin(), c.code.end()),
                                          L"ParseCommand", L"fail", L"");
    // Without a failure here there would be no error values to compare the box with, so the test
    // stops.
    ASSERT_TRUE(engine.failed) << "the script should fail on its own";
    // Any folder not listed falls through to the Python extension, so a case for a new folder
    // needs a branch here.
    const wchar_t* extension = c.folder == L"vbscripts"     ? L".vbs"
                               : c.folder == L"jscripts"    ? L".js"
                               : c.folder == L"perlscripts" ? L".pl"
                                                            : L".py";
    writeScript(c.folder + L"\\fail" + extension, c.code);
    ASSERT_TRUE(initialize().result.isTrue());
    // Boxes from start-up must not count towards the one expected below.
    boxes_.clear();

    Answer answer = command(L"fail");
    EXPECT_TRUE(answer.call.ok()) << answer.call.describe();
    // The scripts fail before they set complete, so the command ends unclaimed, and the failure
    // reaches the host only as a box, not as a failed call.
    EXPECT_TRUE(answer.call.result.isFalse());
    // Has to be an ASSERT, because the first box is read right after it.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const BoxRecord& box = boxes_.boxes()[0];
    EXPECT_EQ(box.title, L"Error from script.");
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_EQ(box.text, errorReport(c.firstLine, engine))
        << "box:    " << toUtf8(visible(box.text))
        << "\nengine: " << toUtf8(visible(errorReport(c.firstLine, engine)))
        << "\nrun: " << toUtf8(engine.run);
    // Checks the start of the layout against literal text, apart from errorReport, which built the
    // other expected value. rfind with position 0 matches only at the very start.
    EXPECT_EQ(box.text.rfind(c.firstLine + L"\r\n\r\nDescription: ", 0), 0u);
}

// Err.Raise carries its description and source through; a built-in error leaves them empty
// under Wine's engine, which the engine's own values show.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ErrorReportTest,
    ::testing::Values(
        ErrorCase{"VBScriptRaise", L"VBScript", L"vbscripts", L"Error from vbscript: ",
                  "Sub ParseCommand(sCommand, sCommandArg)\n"
                  "    Err.Raise 1000, \"src\", \"desc\"\n"
                  "End Sub\n"},
        ErrorCase{"VBScriptDivision", L"VBScript", L"vbscripts", L"Error from vbscript: ",
                  "Sub ParseCommand(sCommand, sCommandArg)\n"
                  "    Dim x\n"
                  "    x = 1 / 0\n"
                  "End Sub\n"},
        ErrorCase{"JScriptThrow", L"JScript", L"jscripts", L"Error from jscript: ",
                  "function ParseCommand(sCommand, sCommandArg) {\n"
                  "    throw new Error(\"js desc\");\n"
                  "}\n"},
        ErrorCase{"JScriptUndefined", L"JScript", L"jscripts", L"Error from jscript: ",
                  "function ParseCommand(sCommand, sCommandArg) {\n"
                  "    var x = 1;\n"
                  "    noSuchFunction(x);\n"
                  "}\n"},
        // The stand-in aliases run JScript in the PerlScript slot and VBScript in Python's.
        ErrorCase{"PerlScriptSlot", L"JScript", L"perlscripts", L"Error from pscript: ",
                  "function ParseCommand(sCommand, sCommandArg) {\n"
                  "    throw new Error(\"perl desc\");\n"
                  "}\n"},
        ErrorCase{"PythonSlot", L"VBScript", L"python", L"Error from Python: ",
                  "Sub ParseCommand(sCommand, sCommandArg)\n"
                  "    Err.Raise 1003, \"py src\", \"py desc\"\n"
                  "End Sub\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Compares with fixed text instead of a trial run, so a mistake shared by the plug-in's report and
// the expected one would still show.
TEST_F(PluginTest, RaisedDescriptionAndSourceAppearInTheReport) {
    writeScript(L"vbscripts\\raise.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Err.Raise 1000, \"src\", \"desc\"\n"
                "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());
    command(L"x");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const std::wstring& text = boxes_.boxes()[0].text;
    EXPECT_EQ(text.rfind(L"Error from vbscript: \r\n\r\nDescription: desc\r\nText: ", 0), 0u)
        << toUtf8(visible(text));
    // The number is shown as the control gives it: the raised 1000, which Wine's control gives
    // as the HRESULT 0x800A03E8.
    EXPECT_NE(
        text.find(L"\r\nNumber: " + std::to_wstring(numberShown(-2146827288)) + L"\r\nLine: 2\r\n"),
        std::wstring::npos)
        << toUtf8(visible(text));
    // The source closes the report, with nothing after it. The ending is 13 characters long,
    // counting the line break, and the size check keeps the unsigned subtraction from wrapping on
    // a shorter text.
    EXPECT_TRUE(text.size() >= 13 && text.compare(text.size() - 13, 13, L"\r\nSource: src") == 0)
        << toUtf8(visible(text));
}

// A built-in run-time error: one box, with VBScript's type mismatch 13 where the control gives
// the language's own number, the HRESULT 0x800A000D where it gives that.
TEST_F(PluginTest, ABuiltInErrorGivesOneBoxWithTheNumberAsTheControlGivesIt) {
    // CLng cannot convert "abc", so the engine itself raises the error, on the third line of the
    // script.
    writeScript(L"vbscripts\\mismatch.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Dim x\n"
                "    x = CLng(\"abc\")\n"
                "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());
    // Taken after start-up, so that only events raised by the command are counted.
    const int eventsBefore = windowslike::counters().eventsRaised;
    Answer answer = command(L"x");
    EXPECT_TRUE(answer.call.ok()) << answer.call.describe();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // Exactly one event has to match the one box, and the counter is compared only when that
    // control is in use.
    if (windowsLikeControl()) EXPECT_EQ(windowslike::counters().eventsRaised, eventsBefore + 1);
    const std::wstring& text = boxes_.boxes()[0].text;
    EXPECT_NE(
        text.find(L"\r\nNumber: " + std::to_wstring(numberShown(-2146828275)) + L"\r\nLine: 3\r\n"),
        std::wstring::npos)
        << toUtf8(visible(text));
    if (windowsLikeControl()) EXPECT_NE(text.find(L"\r\nNumber: 13\r\n"), std::wstring::npos);
}

TEST_F(PluginTest, EveryErrorGivesOneBoxAndAClaimSurvivesAnError) {
    // Does nothing for "claimfail", so that command passes on to JScript, while "two" fails in
    // both engines.
    writeScript(L"vbscripts\\e.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    If sCommand = \"two\" Then Err.Raise 1001, \"vbs src\", \"vbs desc\"\n"
                "End Sub\n");
    writeScript(L"jscripts\\e.js",
                "function ParseCommand(sCommand, sCommandArg) {\n"
                "    if (sCommand == \"two\") throw new Error(\"js desc\");\n"
                "    if (sCommand == \"claimfail\") {\n"
                "        CommandInfo.sResult = \"kept\";\n"
                "        CommandInfo.complete = \"true\";\n"
                "        throw new Error(\"after the claim\");\n"
                "    }\n"
                "}\n");
    ASSERT_TRUE(initialize().result.isTrue());

    Answer two = command(L"two");
    EXPECT_TRUE(two.call.result.isFalse()) << two.call.describe();
    // An error in the first engine neither claims the command nor stops the second engine from
    // being asked, so each reports its own failure.
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    // The boxes come in the order in which the engines are asked.
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(L"Error from vbscript: ", 0), 0u);
    EXPECT_EQ(boxes_.boxes()[1].text.rfind(L"Error from jscript: ", 0), 0u);

    boxes_.clear();
    Answer claimed = command(L"claimfail");
    // The script set its answer and the claim before it threw, and both still count although the
    // error is reported too.
    EXPECT_TRUE(claimed.claimed()) << claimed.call.describe();
    EXPECT_EQ(claimed.text, L"kept");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].title, L"Error from script.");

    // After a report the engine's error is cleared: a clean call reports nothing.
    boxes_.clear();
    // Neither script has a branch for this command, so a box could only come from an error left
    // over from the call before.
    command(L"quiet");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PluginTest, ErrorsWhilePublishingAreReportedAndEarlierEntriesStay) {
    // Adds two entries and then fails, so the test can tell entries kept from entries dropped with
    // the error.
    writeScript(L"vbscripts\\p.vbs",
                "Sub GetPublishInfo()\n"
                "    Helper.AddCommand \"one\", \"/one\", \"\"\n"
                "    Helper.AddCommand \"two\", \"/two\", \"\"\n"
                "    Err.Raise 1002, \"pub\", \"publish failed\"\n"
                "End Sub\n");
    // Runs after the failing VBScript procedure and shows that publishing goes on to the next
    // engine.
    writeScript(L"jscripts\\p.js",
                "function GetPublishInfo() { Helper.AddCommand(\"three\", \"/three\", \"\"); }\n");
    ASSERT_TRUE(initialize().result.isTrue());

    Published info = publish();
    EXPECT_TRUE(info.call.result.isTrue()) << info.call.describe();
    // Two entries from before the error and one from JScript make three; the fourth is not added
    // by either script.
    EXPECT_EQ(info.commands, 4);
    EXPECT_EQ(commandEntry(3).name, L"three");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.find(L"Description: publish failed"), std::wstring::npos);
}

TEST_F(PluginTest, UninitializeFromInsideAScriptBoxEndsWithoutACrash) {
    writeScript(L"vbscripts\\bye.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Helper.DoMsg \"closing\"\n"
                "    CommandInfo.sResult = \"after\"\n"
                "    CommandInfo.complete = \"true\"\n"
                "End Sub\n");
    // Answers without claiming, so a claimed "bye" can only come from the VBScript file.
    writeScript(L"jscripts\\bye.js",
                "function ParseCommand(c, a) { CommandInfo.sResult = \"js\"; }\n");
    ASSERT_TRUE(initialize().result.isTrue());

    CallResult nested;
    // Queued before the command is sent. It runs while the DoMsg box is open, so Uninitialize is
    // called with ParseCommand still on the stack.
    boxes_.whileNextBoxOpen([&] { nested = plugin_.Uninitialize(); });
    Answer answer = command(L"bye");
    // Only the call's own success is checked; whether this interrupted command ends claimed is
    // left open.
    EXPECT_TRUE(answer.call.ok()) << answer.call.describe();
    // Nothing left pending shows that the nested shutdown really took place; otherwise the rest
    // would test nothing.
    EXPECT_EQ(boxes_.pendingActions(), 0u);
    EXPECT_TRUE(nested.ok()) << nested.describe();
    EXPECT_TRUE(nested.result.isEmpty());
    // A lower bound, because the interrupted script may lead to further boxes; only the first
    // one's text is fixed.
    ASSERT_GE(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"closing");

    // The plug-in is shut down and still answers.
    Published after = publish();
    EXPECT_TRUE(after.call.result.isTrue()) << after.call.describe();
    // Without the scripts one entry remains, since neither of these files publishes any.
    EXPECT_EQ(after.commands, 1);
    EXPECT_FALSE(command(L"bye").claimed());
    EXPECT_TRUE(initialize().result.isTrue());
    // A second initialize brings the scripts back. The message box opens again, but with no action
    // queued the script runs to its claim.
    EXPECT_TRUE(command(L"bye").claimed());
}

}  // namespace
}  // namespace tessarin::e2e
