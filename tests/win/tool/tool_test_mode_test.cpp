// The host tool as a test runner for scripts: expectations in session lines, --strict with its
// exit status and closing tally, a failed start-up, and --watch running a scripted session
// again after a change.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// Drives the tool with scripted or typed commands and judges it by its JSON events and exit
// status. Most tests write a plug-in into the fixture's directory, build an argument list and let
// runStrict reduce the run to an Outcome. The two that edit files while the tool is running use
// start and waitFor directly, because each edit must come after a known event. This script gives
// the sessions one command for each effect: an answer, a toast, a new name and a script error.
const char kAnswers[] = R"vbs(Sub ParseCommand(sCommand, sCommandArg)
    Select Case sCommand
    Case "hi"
        CommandInfo.sResult = "Hi, " & sCommandArg
        CommandInfo.complete = "true"
    Case "toast"
        Helper.DisplayToast sCommandArg, "T", "", False
        CommandInfo.complete = "true"
    Case "nick"
        Helper.SetNewName sCommandArg
        CommandInfo.complete = "true"
    Case "fail"
        Err.Raise 1000, "answers", "failed on purpose"
    End Select
End Sub
)vbs";

// Each line becomes its own "-e" pair, so "/fail" adds "-e", "/fail". The arguments are taken by
// value, which lets a caller use the same base list again.
std::vector<std::wstring> withLines(std::vector<std::wstring> args,
                                    const std::vector<std::wstring>& lines) {
    for (const auto& line : lines) {
        args.push_back(L"-e");
        args.push_back(line);
    }
    return args;
}

// The value -1 means not known: in code, that the tool did not start or did not end in time; in
// the tallies, that there was not exactly one summary event.
struct Outcome {
    int code;
    std::vector<bool> verdicts;
    double passed = -1, failed = -1;
};

// The process belongs to the caller, so the test can still read its events and transcript
// afterwards. Despite the name, --strict is not added here; the caller passes it.
Outcome runStrict(ToolProcess& tool, const std::vector<std::wstring>& args) {
    Outcome out{-1, {}};
    if (!tool.start(args, false)) return out;
    out.code = tool.finish();
    for (const auto& e : tool.all("expectation")) out.verdicts.push_back(e["passed"].isTrue());
    auto summary = tool.all("summary");
    if (summary.size() == 1) {
        out.passed = summary[0]["passed"].number;
        out.failed = summary[0]["failed"].number;
    }
    return out;
}

TEST_F(ToolTest, StrictPassesWhenEveryExpectationHoldsAndFailsWithTheTallyWhenOneDoesNot) {
    writeScript(L"vbscripts\\answers.vbs", kAnswers);
    std::vector<std::wstring> base = {L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict"};
    std::vector<std::wstring> lines = {L"/hi Ada => Hi, Ada",
                                       L"expect claimed",
                                       L"expect no box",
                                       L"/toast ready =>",
                                       L"expect toast ready",
                                       L"/nick Ada (away)",
                                       L"expect name Ada (away)",
                                       L"/fail",
                                       L"expect box failed on purpose",
                                       L"expect unclaimed",
                                       L"/nobody",
                                       L"expect text "};
    ToolProcess passing;
    Outcome good = runStrict(passing, withLines(base, lines));
    SCOPED_TRACE(passing.transcript());
    EXPECT_EQ(good.code, 0);
    // Two of the twelve lines carry "=>" and seven start with "expect", which makes nine verdicts.
    EXPECT_EQ(good.verdicts, std::vector<bool>(9, true));
    EXPECT_EQ(good.passed, 9);
    EXPECT_EQ(good.failed, 0);

    // Each kind of expectation, broken in turn, fails on its own.
    const std::vector<std::pair<size_t, std::wstring>> broken = {
        {0, L"/hi Ada => Hi, Bob"},           {1, L"expect unclaimed"},
        {4, L"expect toast steady"},          {6, L"expect name Ada"},
        {8, L"expect box something else"},    {11, L"expect text x"},
        {2, L"expect nothing-the-tool-knows"}};
    // The first of each pair is the index of the line to replace, and every round starts from a
    // fresh copy. Index 0, for example, swaps only the expected answer of the first command, so
    // eight of the nine expectations still hold.
    for (const auto& [at, line] : broken) {
        std::vector<std::wstring> changed = lines;
        changed[at] = line;
        ToolProcess failing;
        Outcome bad = runStrict(failing, withLines(base, changed));
        SCOPED_TRACE(failing.transcript());
        EXPECT_EQ(bad.code, 1);
        // A box no expectation took is a failure of its own.
        double extra = line.find(L"expect box") == 0 ? 1 : 0;
        // With "expect box something else" the expectation fails and the box stays untaken, so 2
        // fail and 8 pass. The other changes give 1 and 8, and so does the unknown expectation,
        // which counts as failed rather than being ignored.
        EXPECT_EQ(bad.failed, 1 + extra);
        EXPECT_EQ(bad.passed, 8);
    }
}

TEST_F(ToolTest, WithoutStrictFailedExpectationsAreReportedButTheExitStatusStays) {
    writeScript(L"vbscripts\\answers.vbs", kAnswers);
    ToolProcess tool;
    Outcome out = runStrict(tool, withLines({L"--plugin-dir", dir(), L"--stand-in-engines"},
                                            {L"/hi x => wrong", L"/fail"}));
    SCOPED_TRACE(tool.transcript());
    EXPECT_EQ(out.code, 0);
    // Only the line with "=>" gives a verdict; the box raised by "/fail" gives none and does not
    // change the exit status.
    EXPECT_EQ(out.verdicts, std::vector<bool>{false});
    // No summary event comes without --strict, so passed and failed keep their -1 here.
    EXPECT_TRUE(tool.all("summary").empty());
    ASSERT_EQ(tool.all("expectation").size(), 1u);
    EXPECT_EQ(tool.all("expectation")[0]["actual"].text, L"claimed, text \"Hi, x\"");
}

TEST_F(ToolTest, StrictCountsAFailedStartUpAndStopsOfferingCommands) {
    // The error is raised at the top level of the script, so it strikes while the file loads and
    // not in a call.
    writeScript(L"vbscripts\\stops.vbs", "Err.Raise 1000, \"starter\", \"cannot start\"\n");
    ToolProcess tool;
    Outcome out = runStrict(
        tool,
        withLines({L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict"}, {L"/x => y"}));
    SCOPED_TRACE(tool.transcript());
    EXPECT_EQ(out.code, 1);
    EXPECT_EQ(out.failed, 2);  // the start-up, and its script error report
    EXPECT_EQ(out.passed, 0);
    // The command was never sent to the plug-in, and its expectation "=> y" adds nothing to either
    // side of the tally.
    EXPECT_EQ(tool.all("call").size(), 0u);
}

TEST_F(ToolTest, KeepGoingCallsThePluginAfterAFailedStartUp) {
    // The names sort the answering script before the failing one.
    writeScript(L"vbscripts\\a_answers.vbs", kAnswers);
    writeScript(L"vbscripts\\b_stops.vbs", "Err.Raise 1000, \"starter\", \"cannot start\"\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start(
        {L"--plugin-dir", dir(), L"--stand-in-engines", L"--keep-going", L"-e", L"/hi Ada"},
        false));
    // The command is answered, yet the failed start-up still makes the exit status 1, even without
    // --strict.
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    ASSERT_EQ(tool.all("call").size(), 1u);
    EXPECT_EQ(tool.all("call")[0]["text"].text, L"Hi, Ada");
}

TEST_F(ToolTest, AfterAReloadThatFailsCommandsAreSkippedWithTheFileNamed) {
    writeScript(L"vbscripts\\answers.vbs", kAnswers);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--watch"}, true));
    tool.send("/hi one");
    auto isCall = [](const Json& e) { return e["event"].text == L"call"; };
    // The first answer must be in before the failing script is written, or the change could
    // already affect "/hi one".
    ASSERT_TRUE(tool.waitFor(isCall)) << tool.transcript();
    writeScript(L"vbscripts\\stops.vbs", "Err.Raise 1000, \"starter\", \"cannot start\"\n");
    tool.send("/hi two");
    ASSERT_TRUE(tool.waitFor([](const Json& e) {
        return e["event"].text == L"error" &&
               e["message"].text.find(L"skipped") != std::wstring::npos;
    })) << tool.transcript();
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    // Still one call: "/hi two" was skipped and did not reach the plug-in.
    EXPECT_EQ(tool.all("call").size(), 1u);
    bool named = false;
    for (const auto& e : tool.all("error")) {
        named |= e["message"].text.find(L"stops.vbs") != std::wstring::npos;
    }
    EXPECT_TRUE(named);
}

std::wstring sourceFile(const std::wstring& relative) {
    return hostdriver::winePathOf(environmentText(L"TESSARIN_SOURCE_DIR")) + L"\\" + relative;
}

// The unchanged session is run first, and its tally is the measure for the second run, in which
// one expected answer is altered.
TEST_F(ToolTest, TheExamplesSessionPassesUnderStrictAndFailsWhenAnExpectationChanges) {
    std::vector<std::wstring> base = {L"--plugin-dir", sourceFile(L"examples"),
                                      L"--stand-in-engines", L"--strict", L"--script"};
    ToolProcess passing;
    std::vector<std::wstring> args = base;
    args.push_back(sourceFile(L"examples\\session.txt"));
    Outcome good = runStrict(passing, args);
    SCOPED_TRACE(passing.transcript());
    EXPECT_EQ(good.code, 0);
    // A lower bound, so the example session can grow without a change here.
    EXPECT_GE(good.passed, 10);
    EXPECT_EQ(good.failed, 0);

    std::ifstream in(std::filesystem::path(sourceFile(L"examples\\session.txt")), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string session = text.str();
    size_t at = session.find("=> Hello, Ada!");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of "=> Hello, Ada!". Only the first occurrence is replaced, so just one
    // expectation changes.
    session.replace(at, 14, "=> Hello, Bob!");
    std::filesystem::path changed = dir_ / L"changed.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool opens it.
    std::ofstream(changed, std::ios::binary) << session;
    ToolProcess failing;
    // Start again from the base list: it ends in --script, so the session's path must come
    // directly after it.
    args = base;
    args.push_back(changed.wstring());
    Outcome bad = runStrict(failing, args);
    SCOPED_TRACE(failing.transcript());
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.failed, 1);
    EXPECT_EQ(bad.passed, good.passed - 1);
}

TEST_F(ToolTest, WatchWithAScriptRunsTheSessionAgainAfterAChange) {
    writeScript(L"vbscripts\\answers.vbs", kAnswers);
    std::filesystem::path session = dir_ / L"session.txt";
    std::ofstream(session, std::ios::binary) << "/hi Ada => Hi, Ada\n";
    // This test never calls finish. The destructor ends the tool if it is still watching, and does
    // so before TearDown removes the directory.
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict", L"--watch",
                            L"--script", session.wstring()},
                           false));
    auto waiting = [](const Json& e) { return e["event"].text == L"waiting"; };
    // The first run must be over before the script changes, or the change could fall into that
    // run.
    ASSERT_TRUE(tool.waitFor(waiting)) << tool.transcript();
    std::string changed = kAnswers;
    // 6 is the length of "Hi, " with its quotes. The session file stays as it was, so the second
    // run answers "Hello, Ada" where "Hi, Ada" is expected, and fails once.
    changed.replace(changed.find("\"Hi, \""), 6, "\"Hello, \"");
    Sleep(1100);  // a later last-write time whatever the clock's grain
    writeScript(L"vbscripts\\answers.vbs", changed);
    // waitFor looks through the events from the beginning, so the first run's summary is seen
    // again. The count of two keeps the wait going until the second one arrives.
    ASSERT_TRUE(tool.waitFor([&](const Json& e) {
        return e["event"].text == L"summary" && tool.all("summary").size() == 2;
    })) << tool.transcript();
    auto summaries = tool.all("summary");
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0]["failed"].number, 0);
    EXPECT_EQ(summaries[1]["failed"].number, 1);
    EXPECT_EQ(tool.all("reload").size(), 1u);
    EXPECT_EQ(tool.all("call").size(), 2u);
}

}  // namespace
}  // namespace tessarin::tooltest
