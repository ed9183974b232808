// What scripts get from Helper: constants, the command and tag table, and the user services.
#include <string>

#include "e2e_fixture.h"

namespace tessarin::e2e {
namespace {

// These tests run small VBScript and JScript files inside the plug-in and look at what their calls
// on Helper bring about. Each test writes its scripts first, then initializes the plug-in, then
// plays the host by sending commands or asking for the published entries. A script answers by
// putting a text in CommandInfo.sResult and claims the command by setting CommandInfo.complete to
// "true". Effects outside the answer are read from two recorders of the fixture: boxes_ for
// message boxes, and window_ for the toast and name requests that reach the host's window.
const std::wstring kConstants =
    L"18,3,2,5,31,6,15,8|\u00abI |\u00bb\"|.NET Messenger Service|"
    L"{9b017612-c9f1-11d2-8d9f-0000f875c541}";

// Both scripts join eight numbers with commas and then add four texts set off by bars, so one
// expected line serves both languages. Each script ignores the other's command word, which means
// that the answer to "js" can't have come from VBScript.
TEST_F(PluginTest, BothLanguagesReadTheConstants) {
    writeScript(
        L"vbscripts\\c.vbs",
        "Sub ParseCommand(sCommand, sCommandArg)\n"
        "    If sCommand <> \"vbs\" Then Exit Sub\n"
        "    CommandInfo.sResult = Helper.nCCNotify & \",\" & Helper.nCCColor & \",\" & "
        "Helper.nCCBold & \",\" & Helper.nCCItalic & \",\" & Helper.nCCUnderline & \",\" & "
        "Helper.nCCStrikeout & \",\" & Helper.nCCReset & \",\" & Helper.nCCNoIcon & \"|\" & "
        "Helper.sCCMeStart & \"|\" & Helper.sCCMeEnd & \"|\" & "
        "Helper.sMessengerServiceName & \"|\" & Helper.sMessengerServiceID\n"
        "    CommandInfo.complete = \"true\"\n"
        "End Sub\n");
    writeScript(L"jscripts\\c.js",
                "function ParseCommand(sCommand, sCommandArg) {\n"
                "    if (sCommand != \"js\") return;\n"
                "    var h = Helper;\n"
                "    CommandInfo.sResult = [h.nCCNotify, h.nCCColor, h.nCCBold, h.nCCItalic, "
                "h.nCCUnderline, h.nCCStrikeout, h.nCCReset, h.nCCNoIcon].join(\",\") + \"|\" + "
                "h.sCCMeStart + \"|\" + h.sCCMeEnd + \"|\" + h.sMessengerServiceName + \"|\" + "
                "h.sMessengerServiceID;\n"
                "    CommandInfo.complete = \"true\";\n"
                "}\n");

    ASSERT_TRUE(initialize().result.isTrue());
    for (const std::wstring language : {L"vbs", L"js"}) {
        Answer answer = command(language);
        EXPECT_TRUE(answer.claimed()) << answer.call.describe();
        EXPECT_EQ(answer.text, kConstants);
    }
}

// Helper is one object shared by the engines, so a value written by one must be read by the other.
// The test goes both ways, and it uses 7 and 9 because nCCBold starts at 2: a stale read would
// give a different number.
TEST_F(PluginTest, AConstantChangedInOneLanguageIsSeenInTheOther) {
    writeScript(
        L"jscripts\\bold.js",
        "function ParseCommand(sCommand, sCommandArg) {\n"
        "    if (sCommand == \"jset\") { Helper.nCCBold = 9; CommandInfo.complete = \"true\"; }\n"
        "    if (sCommand == \"jget\") { CommandInfo.sResult = String(Helper.nCCBold); "
        "CommandInfo.complete = \"true\"; }\n"
        "}\n");
    // VBScript claims only its own commands, so the JScript ones run past it.
    writeScript(L"vbscripts\\bold.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    If sCommand = \"vset\" Then Helper.nCCBold = 7\n"
                "    If sCommand = \"vget\" Then CommandInfo.sResult = CStr(Helper.nCCBold)\n"
                "    If Left(sCommand, 1) = \"v\" Then CommandInfo.complete = \"true\"\n"
                "End Sub\n");

    ASSERT_TRUE(initialize().result.isTrue());
    EXPECT_TRUE(command(L"vset").claimed());
    // The VBScript file leaves "jget" unclaimed, so this answer is JScript reading the 7 that
    // VBScript has just stored.
    EXPECT_EQ(command(L"jget").text, L"7");
    EXPECT_TRUE(command(L"jset").claimed());
    EXPECT_EQ(command(L"vget").text, L"9");
}

// The command's argument is handed on to DoMsg unchanged. The second round sends an empty text,
// which must still put up a box instead of being dropped.
TEST_F(PluginTest, DoMsgShowsABoxTitledWithThePluginName) {
    writeScript(L"vbscripts\\msg.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Helper.DoMsg sCommandArg\n"
                "    CommandInfo.sResult = \"shown\"\n"
                "    CommandInfo.complete = \"true\"\n"
                "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());

    for (const std::wstring text : {L"hello box", L""}) {
        // The recorder keeps adding boxes, so without this the second round would count two and
        // its index 0 would be the first round's box.
        boxes_.clear();
        Answer answer = command(L"msg", text);
        EXPECT_TRUE(answer.claimed()) << answer.call.describe();
        EXPECT_EQ(answer.text, L"shown");
        // This one is an ASSERT because the lines below read index 0, which doesn't exist when no
        // box was shown.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].title, L"Tessarin");
        EXPECT_EQ(boxes_.boxes()[0].text, text);
        EXPECT_FALSE(boxes_.boxes()[0].hasIcon);
        EXPECT_EQ(boxes_.boxes()[0].buttons, 1);
    }
}

// Two toasts come from JScript, one toast and the name change from VBScript. Together they cover
// the longest message, empty texts, and the ways a script can pass the sound flag.
TEST_F(PluginTest, ToastAndNameRequestsReachTheHostWindow) {
    // Joining an array of n empty items gives n - 1 separators: new Array(301) makes 300 letters,
    // over the limit of 255, and new Array(256) makes 255, which just fits. This function claims
    // whatever it is given, so "short" and "nick" must be claimed by VBScript before they get
    // here.
    writeScript(L"jscripts\\toast.js",
                "function ParseCommand(sCommand, sCommandArg) {\n"
                "    if (sCommand == \"long\") CommandInfo.sResult = "
                "String(Helper.DisplayToast(new Array(301).join(\"m\"), \"\", \"prog\", true));\n"
                "    if (sCommand == \"exact\") CommandInfo.sResult = "
                "String(Helper.DisplayToast(new Array(256).join(\"x\"), \"T\", \"\", 1));\n"
                "    CommandInfo.complete = \"true\";\n"
                "}\n");
    // Only "short" and "nick" are claimed here. If this file claimed everything, "long" and
    // "exact" would stop at VBScript with an empty answer.
    writeScript(
        L"vbscripts\\toast.vbs",
        "Sub ParseCommand(sCommand, sCommandArg)\n"
        "    If sCommand = \"short\" Then CommandInfo.sResult = "
        "CStr(Helper.DisplayToast(\"short\", \"Title\", \"\", False))\n"
        "    If sCommand = \"nick\" Then CommandInfo.sResult = "
        "CStr(Helper.SetNewName(sCommandArg))\n"
        "    If sCommand = \"short\" Or sCommand = \"nick\" Then CommandInfo.complete = \"true\"\n"
        "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());

    // The request returns a Boolean, and each language spells it its own way: JScript's String
    // gives "true", VBScript's CStr gives "True".
    EXPECT_EQ(command(L"long").text, L"true");
    EXPECT_EQ(command(L"exact").text, L"true");
    EXPECT_EQ(command(L"short").text, L"True");
    EXPECT_EQ(command(L"nick", L"Ada (coding) \u00e9").text, L"True");

    // The toasts are recorded in the order of the commands: 0 is "long", 1 is "exact" and 2 is
    // "short". The "nick" command adds none, because names are kept in a list of their own.
    ASSERT_EQ(window_.toasts().size(), 3u);
    const ToastRecord& cut = window_.toasts()[0];
    // Of the 300 letters sent, the first 255 arrive. The cut is silent, since the script was told
    // "true" all the same.
    EXPECT_EQ(cut.message, std::wstring(255, L'm'));
    // An empty text is passed to the window as a null address, not as the address of an empty
    // string. The same holds for the empty program texts of the other two toasts.
    EXPECT_EQ(cut.titleAddress, 0u);
    EXPECT_EQ(cut.title, L"");
    EXPECT_EQ(cut.program, L"prog");
    // A Boolean true is -1 in Automation (VARIANT_TRUE), and that is the number the window
    // receives.
    EXPECT_EQ(cut.soundFlag, -1);
    EXPECT_EQ(cut.reserved, 0u);
    EXPECT_EQ(cut.lParam, 1);
    const ToastRecord& exact = window_.toasts()[1];
    // A message of exactly 255 letters must lose nothing; a limit that is off by one would show
    // here and not in the longer message.
    EXPECT_EQ(exact.message, std::wstring(255, L'x'));
    EXPECT_EQ(exact.title, L"T");
    EXPECT_EQ(exact.programAddress, 0u);
    // The script passed the number 1 here, not a Boolean. It is converted on the way, so the
    // window sees -1 as it does for true.
    EXPECT_EQ(exact.soundFlag, -1);
    const ToastRecord& plain = window_.toasts()[2];
    EXPECT_EQ(plain.message, L"short");
    EXPECT_EQ(plain.title, L"Title");
    EXPECT_EQ(plain.programAddress, 0u);
    EXPECT_EQ(plain.soundFlag, 0);
    EXPECT_EQ(plain.reserved, 0u);

    ASSERT_EQ(window_.names().size(), 1u);
    // The parentheses, the spaces and the accented letter must come through unchanged.
    EXPECT_EQ(window_.names()[0].name, L"Ada (coding) \u00e9");
    EXPECT_EQ(window_.names()[0].lParam, 1);
    EXPECT_TRUE(boxes_.boxes().empty());
}

// Entries are numbered from 1 in the order they were added, VBScript's before JScript's. They are
// stored during GetPublishInfo; an AddCommand made while a command is being handled leaves the
// table as it was.
TEST_F(PluginTest, RegistrationsReadBackByIndexWithBlanksTrimmed) {
    // The blanks around the texts are there to be trimmed, the missing third argument must give an
    // empty help text, and "late" is an attempt to register at the wrong time.
    writeScript(L"vbscripts\\reg.vbs",
                "Sub GetPublishInfo()\n"
                "    Helper.AddCommand \"  hello  \", \" /hello \", \" says hello \"\n"
                "    Helper.AddCommand \"two words\", \"/two\"\n"
                "    Helper.AddTag \" (mood) \", \" cheerful\" & Chr(9)\n"
                "End Sub\n"
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Helper.AddCommand \"late\", \"/late\", \"not publishing\"\n"
                "End Sub\n");
    writeScript(L"jscripts\\reg.js",
                "function GetPublishInfo() {\n"
                "    Helper.AddCommand(\"js\", \"/js\", \"from js\");\n"
                "    Helper.AddTag(\"(js)\", \"jsv\");\n"
                "}\n");
    ASSERT_TRUE(initialize().result.isTrue());

    Published info = publish();
    EXPECT_TRUE(info.call.result.isTrue()) << info.call.describe();
    EXPECT_EQ(info.name, L"Tessarin");
    // The counts are one more than the number of entries: three commands give 4 and two tags give
    // 3. Code that walks the table therefore has to stop before the count.
    EXPECT_EQ(info.commands, 4);
    EXPECT_EQ(info.tags, 3);

    struct Expected {
        std::wstring name, value, help;
    };
    // "two words" shows that trimming touches only the ends, since the blank inside stays.
    const Expected commands[] = {{L"hello", L"/hello", L"says hello"},
                                 {L"two words", L"/two", L""},
                                 {L"js", L"/js", L"from js"}};
    for (long i = 1; i <= 3; ++i) {
        Entry entry = commandEntry(i);
        // A successful read returns no value of its own; the texts come back through the
        // arguments.
        EXPECT_TRUE(entry.call.result.isEmpty()) << entry.call.describe();
        EXPECT_EQ(entry.name, commands[i - 1].name) << i;
        EXPECT_EQ(entry.value, commands[i - 1].value) << i;
        EXPECT_EQ(entry.help, commands[i - 1].help) << i;
    }
    Entry mood = tagEntry(1);
    EXPECT_TRUE(mood.call.result.isEmpty()) << mood.call.describe();
    EXPECT_EQ(mood.name, L"(mood)");
    // Only the leading space goes. The trailing tab stays, so trimming here means spaces and not
    // white space in general.
    EXPECT_EQ(mood.value, L"cheerful\t");
    EXPECT_EQ(tagEntry(2).name, L"(js)");
    EXPECT_EQ(tagEntry(2).value, L"jsv");

    // Indices that name no entry fail with "subscript out of range" and leave the texts alone.
    for (long bad : {0L, -1L, 4L}) {
        // With three commands stored, 4 is the first index past the end, although it equals the
        // published count.
        Entry entry = commandEntry(bad);
        EXPECT_FALSE(entry.call.ok()) << bad;
        EXPECT_EQ(entry.call.hr, DISP_E_EXCEPTION) << bad;
        // The error number is a full HRESULT, 0x800A0009, whose low 16 bits are the 9 that scripts
        // know as "subscript out of range".
        EXPECT_EQ(HRESULT_CODE(entry.call.errorNumber()), 9) << entry.call.describe();
        EXPECT_EQ(entry.name, L"keep");
        EXPECT_EQ(entry.value, L"keep");
        EXPECT_EQ(entry.help, L"keep");
    }
    // There are two tags, so 3 is the first index without an entry.
    EXPECT_FALSE(tagEntry(3).call.ok());

    // Outside publishing nothing is stored; publishing again appends the same entries.
    command(L"anything");
    Published again = publish();
    // The second round adds three commands to 4 and two tags to 3, giving 7 and 5. Had "late" been
    // stored by the command above, the first number would be 8.
    EXPECT_EQ(again.commands, 7);
    EXPECT_EQ(again.tags, 5);
    // Entries 4 to 6 repeat 1 to 3 in the same order, so 4 is "hello" again and 6 is "js".
    EXPECT_EQ(commandEntry(4).name, L"hello");
    EXPECT_EQ(commandEntry(6).name, L"js");
    EXPECT_TRUE(boxes_.boxes().empty());
}

// A loop variable reaches the getter as a script variable, not as a plain number, and each
// language passes it in its own way. Both must read the same names.
TEST_F(PluginTest, GettersTakeAScriptVariableAsTheIndex) {
    // The last entry is comCount - 1. VBScript's For includes its end value, so it needs the
    // subtraction, while the JScript loop gets the same range with "less than".
    writeScript(L"vbscripts\\list.vbs",
                "Sub GetPublishInfo()\n"
                "    Helper.AddCommand \"alpha\", \"/alpha\", \"\"\n"
                "    Helper.AddCommand \"beta\", \"/beta\", \"\"\n"
                "End Sub\n"
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    If sCommand <> \"vbs\" Then Exit Sub\n"
                "    Dim i, s\n"
                "    For i = 1 To Helper.comCount - 1\n"
                "        s = s & Helper.GetCommandName(i) & \";\"\n"
                "    Next\n"
                "    CommandInfo.sResult = s\n"
                "    CommandInfo.complete = \"true\"\n"
                "End Sub\n");
    writeScript(
        L"jscripts\\list.js",
        "function ParseCommand(sCommand, sCommandArg) {\n"
        "    if (sCommand != \"js\") return;\n"
        "    var s = \"\";\n"
        "    for (var i = 1; i < Helper.comCount; i++) s += Helper.GetCommandName(i) + \";\";\n"
        "    CommandInfo.sResult = s;\n"
        "    CommandInfo.complete = \"true\";\n"
        "}\n");
    ASSERT_TRUE(initialize().result.isTrue());
    // The table is filled by publishing, so this has to come before the commands; otherwise both
    // loops would have nothing to read. Two entries give a count of 3.
    ASSERT_EQ(publish().commands, 3);

    for (const std::wstring language : {L"vbs", L"js"}) {
        Answer answer = command(language);
        EXPECT_TRUE(answer.claimed()) << answer.call.describe();
        EXPECT_EQ(answer.text, L"alpha;beta;");
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

// A top-level window of another thread that answers nothing until it is released: its thread
// waits and never pumps its messages. It is released when it goes, or at the latest after
// kHangsFor, so that a send that waits for it cannot hang the test run for good.
class UnansweringWindow {
  public:
    // In milliseconds. It has to stay well above the bound in the test below: if the window let go
    // sooner, a send that waited for it would still finish in time and the test would prove
    // nothing.
    static constexpr DWORD kHangsFor = 90000;

    // Both events are manual-reset and start unset. The constructor returns once the thread has
    // tried to make its window, so handle() can be read straight away; it is null if that failed.
    UnansweringWindow() {
        created_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (thread_) WaitForSingleObject(created_, INFINITE);
    }
    // The order matters: the thread uses this object and its events until it ends, so it is
    // released and waited for before the handles are closed.
    ~UnansweringWindow() {
        SetEvent(release_);
        if (thread_) WaitForSingleObject(thread_, INFINITE);
        for (HANDLE handle : {thread_, created_, release_})
            if (handle) CloseHandle(handle);
    }
    // The thread holds a pointer to this very object, and the handles must be closed once, so it
    // can't be copied.
    UnansweringWindow(const UnansweringWindow&) = delete;
    UnansweringWindow& operator=(const UnansweringWindow&) = delete;

    HWND handle() const { return window_; }

  private:
    static DWORD WINAPI run(void* self) {
        auto* me = static_cast<UnansweringWindow*>(self);
        // The window has no parent, which makes it a top-level window of the desktop. It is never
        // shown, and the system's STATIC class saves registering one.
        me->window_ = CreateWindowExW(0, L"STATIC", L"not answering", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                      10, nullptr, nullptr, nullptr, nullptr);
        // Set even when no window could be made, or the constructor would wait forever.
        SetEvent(me->created_);
        // A plain wait handles no messages, so anything another thread sends to the window stays
        // unanswered during it.
        WaitForSingleObject(me->release_, kHangsFor);
        // Whatever was sent meanwhile is answered now, so no sender is left waiting.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // A window can be destroyed only by the thread that made it, so this can't move to the
        // destructor.
        if (me->window_) DestroyWindow(me->window_);
        return 0;
    }

    HANDLE created_ = nullptr;
    HANDLE release_ = nullptr;
    HANDLE thread_ = nullptr;
    // Written by the thread before it sets created_ and read by the test after that event, so no
    // lock is needed.
    HWND window_ = nullptr;
};

// One program on the desktop that stops answering must not hang the messenger: both requests
// return, with the results scripts always got, and the host's window still gets each one.
TEST_F(PluginTest, ToastAndNameRequestsReturnWhileAWindowOfTheDesktopHangs) {
    // Both requests are made within one command, so a single time measurement covers them and the
    // answer carries both results.
    writeScript(L"vbscripts\\hung.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    CommandInfo.sResult = CStr(Helper.DisplayToast(\"while hung\", \"Title\", "
                "\"\", False)) & \" \" & CStr(Helper.SetNewName(\"Ada\"))\n"
                "    CommandInfo.complete = \"true\"\n"
                "End Sub\n");
    ASSERT_TRUE(initialize().result.isTrue());
    // Made after the start-up so that only the two requests have to deal with it. It is released
    // when the test's scope ends.
    UnansweringWindow hung;
    ASSERT_NE(hung.handle(), nullptr) << "no window could be made on another thread";

    // Far more than the sends need (about a second for each under Wine, where the window is
    // young enough to be waited for until the time limit), far less than the window hangs.
    constexpr DWORD kBound = 60000;
    const DWORD start = GetTickCount();
    const Answer answer = command(L"both");
    // Unsigned subtraction gives the right span even if the tick counter wraps to zero between the
    // two readings.
    const DWORD took = GetTickCount() - start;
    EXPECT_LT(took, kBound) << "the requests waited " << took
                            << " ms for a window that does not answer";
    ASSERT_TRUE(answer.call.ok()) << answer.call.describe();
    EXPECT_EQ(answer.text, L"True True");
    ASSERT_EQ(window_.toasts().size(), 1u);
    EXPECT_EQ(window_.toasts()[0].message, L"while hung");
    EXPECT_EQ(window_.toasts()[0].title, L"Title");
    ASSERT_EQ(window_.names().size(), 1u);
    EXPECT_EQ(window_.names()[0].name, L"Ada");
    EXPECT_TRUE(boxes_.boxes().empty());
}

}  // namespace
}  // namespace tessarin::e2e
