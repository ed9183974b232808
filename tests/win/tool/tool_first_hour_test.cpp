// What a new script author meets first with the host tool, each on a small script folder: the
// warnings about procedures the plug-in never calls and entries nothing answers, --check on a
// file the plug-in cannot load, compile errors Wine gives without a description, the places
// the tool prints, the header's counts, pattern expectations, --watch on the session file and
// the note on what Wine's VBScript lacks.
#include <gtest/gtest.h>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// A plain, case-sensitive search for a part of the text; an empty part is found in any text.
bool holds(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// A /calc command whose answering procedure is misspelt, and whose Sub is closed.
const char kMisspelt[] =
    "Sub GetPublishInfo()\n"
    "    Helper.AddCommand \"calc\", \"/calc\", \"Adds: /calc 1+2\"\n"
    "End Sub\n"
    "\n"
    "Sub ParseComand(sCommand, sCommandArg)\n"
    "    CommandInfo.sResult = \"3\"\n"
    "    CommandInfo.complete = \"true\"\n"
    "End Sub\n";

TEST_F(ToolTest, AMisspeltProcedureIsWarnedAboutInCheckAndInASession) {
    writeScript(L"vbscripts\\calc.vbs", kMisspelt);
    // Runs the same folder both ways, since --check and a session must give the same two warnings.
    // Neither run fails: warnings leave the exit status at 0.
    for (bool check : {true, false}) {
        ToolProcess tool;
        std::vector<std::wstring> args = {L"--plugin-dir", dir(), L"--stand-in-engines"};
        args.push_back(check ? L"--check" : L"-e");
        // The line to run has to follow -e directly, so it is added only in the session case.
        if (!check) args.push_back(L"/calc 1+2");
        ASSERT_TRUE(tool.start(args, false));
        EXPECT_EQ(tool.finish(), 0);
        SCOPED_TRACE(tool.transcript());
        auto warnings = warningsOf(tool);
        EXPECT_EQ(
            holding(warnings, {L"calc.vbs defines ParseComand", L"misspelling of ParseCommand"})
                .size(),
            1u);
        // The command it publishes has nothing to answer it either.
        EXPECT_EQ(holding(warnings, {L"calc.vbs(2) publishes the command \"calc\""}).size(), 1u);
        // The total shows that nothing else is warned about, beyond the misspelt name and the
        // command left without an answer.
        EXPECT_EQ(warnings.size(), 2u);
    }
}

// JScript tells parseCommand from ParseCommand. One rightly spelt procedure in the file must not
// hide a wrongly spelt one, and the right ones, GetPublishInfo and ParseTag, must not be named.
TEST_F(ToolTest, LetterCaseIsCheckedForEachProcedureOnItsOwn) {
    // GetPublishInfo is spelt right; parseCommand is not, and is still named.
    writeScript(L"jscripts\\time.js",
                "function GetPublishInfo() {\n  Helper.AddCommand(\"t\", \"/t\", \"\");\n}\n"
                "function parseCommand(c, a) {\n}\nfunction ParseTag(t) {\n}\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto warnings = warningsOf(tool);
    EXPECT_EQ(holding(warnings, {L"defines parseCommand", L"case-sensitive"}).size(), 1u);
    EXPECT_TRUE(holding(warnings, {L"GetPublishInfo"}).empty());
    EXPECT_TRUE(holding(warnings, {L"ParseTag"}).empty());
}

TEST_F(ToolTest, ACommandOrTagThatNoLaterProcedureCanAnswerIsWarnedAbout) {
    // The first file publishes; the second, asked after it, answers commands but not tags.
    writeScript(L"vbscripts\\a_publishes.vbs",
                "Sub GetPublishInfo()\n    Helper.AddCommand \"calc\", \"/calc\", \"\"\n"
                "    Helper.AddTag \"(time)\", \"the time\"\nEnd Sub\n");
    writeScript(L"vbscripts\\b_answers.vbs", "Sub ParseCommand(c, a)\nEnd Sub\n");
    // Asked after every VBScript file: the ParseCommand before it does not count.
    writeScript(L"jscripts\\late.js",
                "function GetPublishInfo() {\n  Helper.AddCommand('late', '/late', '');\n}\n");
    // Expected from the order of asking, a_publishes.vbs, b_answers.vbs, late.js: "calc" has a
    // ParseCommand after it and gets no warning, "(time)" has no ParseTag anywhere, and "late"
    // comes after the only ParseCommand. That makes two warnings, each with the line of its AddTag
    // or AddCommand call.
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto warnings = warningsOf(tool);
    EXPECT_EQ(
        holding(warnings, {L"a_publishes.vbs(3) publishes the tag \"(time)\"", L"ParseTag"}).size(),
        1u);
    EXPECT_EQ(
        holding(warnings, {L"late.js(2) publishes the command \"late\"", L"ParseCommand"}).size(),
        1u);
    EXPECT_TRUE(holding(warnings, {L"\"calc\""}).empty());
    EXPECT_EQ(warnings.size(), 2u);
}

// The text is spelt out as UTF-16 bytes: the mark FF FE, then each character followed by a zero
// byte. The S can stand right after \xFE because it is not a hexadecimal digit and so ends the
// escape.
TEST_F(ToolTest, CheckFailsAFileSavedAsUtf16AndSaysSoOnce) {
    const char utf16[] =
        "\xFF\xFES\0u\0b\0 \0P\0a\0r\0s\0e\0T\0a\0g\0(\0t\0)\0\r\0\n\0E\0n\0d\0 \0S\0u\0b\0";
    // An ofstream does not create folders, so this one has to exist before the file is opened.
    std::filesystem::create_directories(dir_ / L"vbscripts");
    // The length is passed because the text is full of zero bytes, and a C string would end at the
    // first. The 1 taken off is the terminator the compiler adds. The temporary stream closes at
    // the end of the statement, so the file is complete before the tool starts.
    std::ofstream(dir_ / L"vbscripts" / L"unicode.vbs", std::ios::binary)
        .write(utf16, sizeof utf16 - 1);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    auto problems = tool.all("problem");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(holds(problems[0]["message"].text, L"cannot load"));
    EXPECT_TRUE(holds(problems[0]["message"].text, L"UTF-16"));
    // The encoding is already the problem, so it must not come back as a warning too.
    EXPECT_TRUE(holding(warningsOf(tool), {L"UTF-16"}).empty());
    ASSERT_EQ(tool.all("checked").size(), 1u);
    EXPECT_EQ(tool.all("checked")[0]["failed"].number, 1);
}

// The /calc script with its last End Sub missing: Wine's VBScript names the end of the file
// and gives no description.
std::string unclosed() {
    std::string text = kMisspelt;
    return text.substr(0, text.rfind("End Sub"));
}

TEST_F(ToolTest, AnUnclosedSubIsNamedWhereTheEngineGivesNoDescription) {
    writeScript(L"vbscripts\\calc.vbs", unclosed());
    ToolProcess check;
    ASSERT_TRUE(check.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(check.finish(), 1);
    SCOPED_TRACE(check.transcript());
    auto problems = check.all("problem");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(holds(problems[0]["message"].text,
                      L"the Sub ParseComand that opens at line 5 has no End Sub"));
    // The engine's place lies past the last line, so there is no source text to show and the tool
    // puts this phrase in its stead.
    EXPECT_EQ(problems[0]["sourceLine"].text, L"(the end of the file)");

    // In a session the report's note says the same, and --strict names it in the failure.
    ToolProcess session;
    // The line after -e states no expected answer. The one expectation event is the load error
    // itself, which --strict counts as a failure and which makes the exit status 1.
    ASSERT_TRUE(session.start(
        {L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict", L"-e", L"/calc"}, false));
    EXPECT_EQ(session.finish(), 1);
    SCOPED_TRACE(session.transcript());
    auto boxes = session.all("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(holds(boxes[0]["hint"].text, L"the Sub ParseComand that opens at line 5"));
    auto failures = session.all("expectation");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(holds(failures[0]["actual"].text, L"calc.vbs("));
    EXPECT_TRUE(holds(failures[0]["actual"].text, L"has no End Sub"));
}

TEST_F(ToolTest, AnIfClosedByTheEndOfItsSubIsNamedInTheCompilerLine) {
    writeScript(L"vbscripts\\broken.vbs",
                "Sub ParseCommand(a, b)\n    If a = \"x\" Then\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false, false));
    EXPECT_EQ(tool.finish(), 1);
    std::string text = tool.transcript();
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("the If that opens at line 2 has no End If before the End Sub at line 3"),
              std::string::npos);
    // The named line is printed under the compiler line.
    EXPECT_NE(text.find("    3 | End Sub"), std::string::npos);
}

// In "this is wrong;" the four letters and the space take columns 1 to 5, so "is" starts at 6
// counted from one and at 5 counted from zero. The places the tool prints and the event's column
// field use 6; the text of the box keeps the control's 5.
TEST_F(ToolTest, PlacesCountColumnsFromOneWhileBoxesKeepTheEnginesNumbers) {
    // The error is at "is", the sixth character of line 2; the control's Column is 5.
    writeScript(L"jscripts\\bad.js", "var fine = 1;\nthis is wrong;\n");
    ToolProcess check;
    ASSERT_TRUE(
        check.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false, false));
    EXPECT_EQ(check.finish(), 1);
    SCOPED_TRACE(check.transcript());
    EXPECT_NE(check.transcript().find("\\jscripts\\bad.js(2, 6): "), std::string::npos);

    ToolProcess session;
    ASSERT_TRUE(session.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false));
    // The script fails to load, yet the session ends with 0, because --strict is not given.
    EXPECT_EQ(session.finish(), 0);
    SCOPED_TRACE(session.transcript());
    auto boxes = session.all("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(holds(boxes[0]["text"].text, L"\r\nColumn: 5\r\n"));
    EXPECT_EQ(boxes[0]["line"].number, 2);
    EXPECT_EQ(boxes[0]["column"].number, 6);
}

TEST_F(ToolTest, WatchRunsTheSessionAgainWhenTheSessionFileChanges) {
    writeScript(L"vbscripts\\answers.vbs",
                "Sub ParseCommand(c, a)\n    CommandInfo.sResult = \"Hi, \" & a\n"
                "    CommandInfo.complete = \"true\"\nEnd Sub\n");
    std::filesystem::path session = dir_ / L"session.txt";
    std::ofstream(session, std::ios::binary) << "/hi Ada => Hi, Ada\n";
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict", L"--watch",
                            L"--script", session.wstring()},
                           false));
    // The waiting event marks the end of the first run. The file is changed only after it, so the
    // new text cannot slip into that run.
    auto waiting = [](const Json& e) { return e["event"].text == L"waiting"; };
    ASSERT_TRUE(tool.waitFor(waiting, 120)) << "the first run did not end within 120 s:\n"
                                            << tool.transcript();
    // Longer than before, so the change shows in the size whatever the clock's grain.
    std::ofstream(session, std::ios::binary | std::ios::trunc)
        << "/hi Grace => Hi, Grace\n/hi Ada => Hi, Ada!\n";
    // The first run's summary is among the events already, so the wait ends at the summary that
    // brings the total to two.
    bool rerun = tool.waitFor(
        [&](const Json& e) {
            return e["event"].text == L"summary" && tool.all("summary").size() == 2;
        },
        150);
    ASSERT_TRUE(rerun) << "no second run within 150 s of the session file's change:\n"
                       << tool.transcript();
    // The first run has one line, which passes. The second has two: "Hi, Grace" passes, and "Hi,
    // Ada!" fails because the script answers "Hi, Ada" without the exclamation mark.
    auto summaries = tool.all("summary");
    EXPECT_EQ(summaries[0]["passed"].number, 1);
    EXPECT_EQ(summaries[1]["passed"].number, 1);
    EXPECT_EQ(summaries[1]["failed"].number, 1);
    auto calls = tool.all("call");
    // One call from the first run and two from the second, so index 1 is the first call after the
    // reload.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1]["text"].text, L"Hi, Grace");
    ASSERT_EQ(tool.all("reload").size(), 1u);
    EXPECT_TRUE(holds(tool.all("reload")[0]["files"].texts().at(0), L"session.txt"));
}

// The first run shows the plain header for one command and one tag. The later runs add a second
// script that sets tagCount to 0, which takes the tag away although a_one.vbs has added it.
TEST_F(ToolTest, TheHeaderCountsTheEntriesTheHostAsksFor) {
    writeScript(L"vbscripts\\a_one.vbs",
                "Sub GetPublishInfo()\n    Helper.AddCommand \"a\", \"/a\", \"\"\n"
                "    Helper.AddTag \"(b)\", \"b\"\nEnd Sub\n"
                "Sub ParseCommand(c, a)\nEnd Sub\nSub ParseTag(t)\nEnd Sub\n");
    ToolProcess text;
    ASSERT_TRUE(text.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false, false));
    EXPECT_EQ(text.finish(), 0);
    SCOPED_TRACE(text.transcript());
    EXPECT_NE(text.transcript().find(", commands 1, tags 1\n"), std::string::npos);

    // A count that leaves nothing to ask for is shown as it is.
    writeScript(L"vbscripts\\b_two.vbs",
                "Sub GetPublishInfo()\n    Helper.tagCount = 0\nEnd Sub\n");
    ToolProcess json;
    ASSERT_TRUE(json.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false));
    EXPECT_EQ(json.finish(), 0);
    SCOPED_TRACE(json.transcript());
    auto published = json.all("publish");
    ASSERT_EQ(published.size(), 1u);
    // One command goes with a commandCount of 2, so the count is not the number of entries. The
    // events give both, while the readable header below adds the count only to the tags, where it
    // is 0.
    EXPECT_EQ(published[0]["commands"].number, 1);
    EXPECT_EQ(published[0]["commandCount"].number, 2);
    EXPECT_EQ(published[0]["tags"].number, 0);
    EXPECT_EQ(published[0]["tagCount"].number, 0);
    ToolProcess zero;
    ASSERT_TRUE(zero.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false, false));
    EXPECT_EQ(zero.finish(), 0);
    EXPECT_NE(zero.transcript().find(", commands 1, tags 0 (count 0)\n"), std::string::npos)
        << zero.transcript();
}

// The script adds 100 and drops the first digit to get two digits: hour 7 becomes 107, then "07".
// The answer depends on the clock, so only a pattern can test it.
TEST_F(ToolTest, PatternExpectationsTestAnAnswerThatChanges) {
    writeScript(L"jscripts\\time.js",
                "function ParseTag(t) {\n  if (t != '(time)') return;\n"
                "  var d = new Date();\n"
                "  CommandInfo.sResult = 'It is ' + (100 + d.getHours()).toString().substr(1) +\n"
                "      ':' + (100 + d.getMinutes()).toString().substr(1);\n"
                "  CommandInfo.complete = 'true';\n}\n");
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict", L"-e",
                    L"tag (time) =~ ^It is \\d\\d:\\d\\d$", L"-e", L"expect match \\d:\\d", L"-e",
                    L"expect match ^\\d", L"-e", L"expect match [", L"-e", L"tag (other) =~ ."},
                   false));
    // Five expectations, two met, so --strict ends with 1. The two expect lines after the tag call
    // test its answer again: \d:\d may match anywhere, as "7:0" does in "07:05", but ^\d fails
    // because the answer begins with "It".
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    auto verdicts = tool.all("expectation");
    ASSERT_EQ(verdicts.size(), 5u);
    EXPECT_TRUE(verdicts[0]["passed"].isTrue());
    EXPECT_TRUE(verdicts[1]["passed"].isTrue());
    EXPECT_FALSE(verdicts[2]["passed"].isTrue());
    EXPECT_TRUE(holds(verdicts[2]["actual"].text, L"It is "));
    // A pattern that cannot be read counts as a failed expectation, and the session goes on to the
    // next line.
    EXPECT_FALSE(verdicts[3]["passed"].isTrue());
    EXPECT_TRUE(holds(verdicts[3]["actual"].text, L"not a pattern"));
    // =~ also needs the call claimed.
    EXPECT_FALSE(verdicts[4]["passed"].isTrue());
    // The script returns at once for "(other)" without setting complete, so the call stays
    // unclaimed.
    EXPECT_TRUE(holds(verdicts[4]["actual"].text, L"unclaimed"));
    ASSERT_EQ(tool.all("summary").size(), 1u);
    EXPECT_EQ(tool.all("summary")[0]["passed"].number, 2);
    EXPECT_EQ(tool.all("summary")[0]["failed"].number, 3);
}

TEST_F(ToolTest, EvalUnderWineIsExplainedUnderItsError) {
    writeScript(L"vbscripts\\calc.vbs",
                "Sub ParseCommand(c, a)\n    CommandInfo.sResult = Eval(a)\n"
                "    CommandInfo.complete = \"true\"\nEnd Sub\n");
    // Its error is on a line that cannot fail in calc.vbs, so the tool knows the file.
    writeScript(
        L"vbscripts\\other.vbs",
        "Sub ParseCommand(c, a)\n    ' two lines\n    ' further down\n    x = 1 / 0\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/calc 1+2"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto boxes = tool.all("box");
    // One call gives both boxes: Eval fails in calc.vbs before complete is set, so the call goes
    // on to other.vbs, which divides by zero.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]["numberHex"].text, L"0x800A01BD");
    EXPECT_TRUE(
        holds(boxes[0]["note"].text, L"Wine's VBScript has no Eval, Execute or ExecuteGlobal"));
    EXPECT_EQ(boxes[0]["sourceLine"].text, L"    CommandInfo.sResult = Eval(a)");
    // Another error gets no such note.
    EXPECT_TRUE(holds(boxes[1]["file"].text, L"other.vbs"));
    // The field itself must be absent for the division by zero, not merely empty, so the note
    // stays tied to the missing Eval.
    EXPECT_FALSE(boxes[1].has("note"));
}

}  // namespace
}  // namespace tessarin::tooltest
