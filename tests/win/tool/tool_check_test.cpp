// --check: each file compiled on its own in the tool's own control, one compiler-style line
// per problem, the exit status, and the load-time warnings it shares with sessions.
#include <gtest/gtest.h>

#include <regex>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// Runs the host tool as a process on scripts written for each test and checks its exit status and
// output. A test writes its files, starts a ToolProcess, calls finish for the exit status and only
// then reads what was printed. Runs started with a second false are read as plain text, the others
// mainly as records picked by kind with all(). kFine publishes a command but has no ParseCommand,
// so it compiles, yet draws warnings when nothing else answers the command.
const char kFine[] = "Sub GetPublishInfo()\n    Helper.AddCommand \"a\", \"/a\", \"\"\nEnd Sub\n";

// The lines of the form file(line, column): message.
std::vector<std::string> compilerLines(const ToolProcess& tool) {
    std::vector<std::string> out;
    // Matches a line such as a.vbs(3, 1): text, but not the closing summary, which has no
    // bracketed pair of numbers. Being static, the pattern is built once.
    static const std::regex form(R"(^.+\(\d+, \d+\): .+$)");
    for (const auto& line : tool.lines) {
        if (std::regex_match(line, form)) out.push_back(line);
    }
    return out;
}

TEST_F(ToolTest, CheckPrintsOneCompilerLineForTheOneBrokenFileOfThreeAndFails) {
    writeScript(L"vbscripts\\fine.vbs", kFine);
    writeScript(L"vbscripts\\broken.vbs",
                "Sub ParseCommand(a, b)\n    If a = \"x\" Then\nEnd Sub\n");
    writeScript(L"jscripts\\fine.js", "function ParseTag(t) {\n}\n");
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false, false));
    // One broken file is enough for status 1, although the other two compile.
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    auto found = compilerLines(tool);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("\\vbscripts\\broken.vbs(3, "), std::string::npos);
    EXPECT_NE(found[0].find("compilation error"), std::string::npos);
    EXPECT_NE(tool.transcript().find("Checked 3 files, 1 with errors"), std::string::npos);
    // No session: the plug-in is never started.
    EXPECT_EQ(tool.transcript().find("Initialize"), std::string::npos);
}

TEST_F(ToolTest, CheckPassesAClearDirectoryAndNamesAByteOrderMarkInTheMessage) {
    writeScript(L"vbscripts\\fine.vbs", kFine);
    ToolProcess clear;
    ASSERT_TRUE(clear.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(clear.finish(), 0);
    SCOPED_TRACE(clear.transcript());
    EXPECT_TRUE(clear.all("problem").empty());

    // The mark stands in a literal of its own because a hex escape takes every hex digit after it:
    // joined up, the f of function would become part of \xBF.
    writeScript(L"jscripts\\marked.js",
                "\xEF\xBB\xBF"
                "function ParseTag(t) {\n}\n");
    ToolProcess marked;
    ASSERT_TRUE(marked.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    EXPECT_EQ(marked.finish(), 1);
    SCOPED_TRACE(marked.transcript());
    auto problems = marked.all("problem");
    // fine.vbs is still in the directory and is checked again, so a single problem shows that it
    // adds none.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0]["line"].number, 1);
    EXPECT_NE(problems[0]["message"].text.find(L"byte-order mark"), std::wstring::npos);
}

// True for one match or several, so it cannot notice a repeated warning; the tests pair it with a
// check of the total.
bool anyHolds(const std::vector<std::wstring>& texts, const std::wstring& a,
              const std::wstring& b) {
    return !holding(texts, {a, b}).empty();
}

TEST_F(ToolTest, LoadTimeWarningsNameBackupsIgnoredFilesLetterCaseAndStrayRegistrations) {
    writeScript(L"vbscripts\\dice.vbs", kFine);
    // An exact copy under a backup name is behind several of the warnings below: the backup, the
    // same content, the command published twice and a command of its own that nobody answers.
    writeScript(L"vbscripts\\dice.vbs.bak", kFine);
    writeScript(L"jscripts\\cased.js",
                "function parseCommand(a, b) {\n}\nHelper.AddTag(\"(x)\", \"y\");\n");
    writeScript(L"python\\first.py", "Sub ParseTag(t)\nEnd Sub\n");
    writeScript(L"python\\second.py", "Sub ParseTag(t)\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/a"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto warnings = warningsOf(tool);
    EXPECT_TRUE(anyHolds(warnings, L"dice.vbs.bak", L"backup"));
    EXPECT_TRUE(anyHolds(warnings, L"dice.vbs.bak", L"same content"));
    EXPECT_TRUE(anyHolds(warnings, L"second.py", L"ignored"));
    EXPECT_TRUE(anyHolds(warnings, L"parseCommand", L"ParseCommand"));
    EXPECT_TRUE(anyHolds(warnings, L"cased.js(3)", L"outside GetPublishInfo"));
    EXPECT_TRUE(anyHolds(warnings, L"\"a\"", L"published twice"));
    // Neither copy has a ParseCommand, nor has any file after them.
    EXPECT_TRUE(anyHolds(warnings, L"dice.vbs(2) publishes the command \"a\"", L"ParseCommand"));
    EXPECT_TRUE(anyHolds(warnings, L"dice.vbs.bak(2) publishes", L"no script can answer"));
    // There are eight checks above and eight warnings in all, so a new warning for these files
    // must be added here as well.
    EXPECT_EQ(warnings.size(), 8u);
    // All of them before the first command.
    EXPECT_LT(tool.find("warning"), tool.find("call"));
    // Together with the line before, this fixes the order: publish, then the warnings, then the
    // call.
    EXPECT_GT(tool.find("warning"), tool.find("publish"));

    // --check gives the same file warnings without a session.
    ToolProcess check;
    ASSERT_TRUE(check.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--check"}, false));
    // Warnings alone leave the status at 0; only problems make --check fail.
    EXPECT_EQ(check.finish(), 0);
    // One fewer than in the session. Only the number is checked here, not which warning is absent.
    EXPECT_EQ(warningsOf(check).size(), 7u) << check.transcript();
}

TEST_F(ToolTest, AnEmptyFileAndOneInUtf8AreNamedAsSuch) {
    writeScript(L"vbscripts\\empty.vbs", "");
    // The last letter of the result is written as its two UTF-8 bytes, C3 and A9. This file
    // publishes nothing and has a ParseCommand, so its encoding is all there is to warn about.
    writeScript(L"vbscripts\\utf8.vbs",
                "Sub ParseCommand(a, b)\n    CommandInfo.sResult = \"caf\xC3\xA9\"\n"
                "    CommandInfo.complete = \"true\"\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/a"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto warnings = warningsOf(tool);
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(anyHolds(warnings, L"empty.vbs", L"is empty"));
    EXPECT_TRUE(anyHolds(warnings, L"utf8.vbs", L"looks like UTF-8"));
    // What the warning is about: the two bytes arrive as two characters.
    ASSERT_EQ(tool.all("call").size(), 1u);
    // Five characters instead of four: each byte of the pair has become a character with the same
    // number.
    EXPECT_EQ(tool.all("call")[0]["text"].text, L"caf\u00C3\u00A9");
}

TEST_F(ToolTest, ACleanDirectoryGivesNoWarnings) {
    // The added ParseCommand answers the command that kFine publishes. The JScript file likewise
    // registers its tag inside GetPublishInfo and has a ParseTag, so neither file gives cause for
    // a warning.
    writeScript(L"vbscripts\\dice.vbs", std::string(kFine) + "Sub ParseCommand(c, a)\nEnd Sub\n");
    writeScript(L"jscripts\\tags.js",
                "function GetPublishInfo() {\n  Helper.AddTag(\"(x)\", \"y\");\n}\n"
                "function ParseTag(t) {\n}\n");
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"scripts"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    EXPECT_TRUE(warningsOf(tool).empty());
    auto scripts = tool.all("script");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0]["language"].text, L"VBScript");
    EXPECT_EQ(scripts[1]["language"].text, L"JScript");
    EXPECT_TRUE(scripts[1]["loaded"].isTrue());
}

TEST_F(ToolTest, AHugeCountIsWalkedWithItsFailuresSummarised) {
    // The count is raised to 50000 after a single AddCommand, which leaves nearly all the entries
    // without a command behind them.
    writeScript(L"vbscripts\\huge.vbs",
                "Sub GetPublishInfo()\n    Helper.AddCommand \"a\", \"/a\", \"\"\n"
                "    Helper.comCount = 50000\nEnd Sub\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false));
    EXPECT_EQ(tool.finish(120), 0);
    SCOPED_TRACE(tool.transcript().substr(0, 4000));
    // A line for each failed entry would run to thousands, so this cap is what proves the summary
    // replaces them.
    EXPECT_LE(tool.lines.size(), 40u);
    auto entries = tool.all("publishedCommand");
    ASSERT_EQ(entries.size(), 6u);  // the one entry and the first five failures
    auto summary = tool.all("entriesFailed");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_GT(summary[0]["failures"].number, 0);
    // The good entry, the five printed failures, the summarised ones and those not asked for must
    // add up, wherever the walk stopped: with 94 summarised failures, 49899 would be left not
    // asked.
    EXPECT_EQ(summary[0]["failures"].number + 5 + 1 + summary[0]["notAsked"].number, 49999);
}

TEST_F(ToolTest, HelpInASessionListsTheSessionLinesAndOptionsTakeEqualsValues) {
    writeScript(L"vbscripts\\dice.vbs", kFine);
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir=" + dir(), L"--stand-in-engines", L"--exec=help"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto help = tool.all("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0]["text"].text.find(L"expect box"), std::wstring::npos);
    // Inside a session the help must leave out the command-line options, so the name of one of
    // them serves as the probe.
    EXPECT_EQ(help[0]["text"].text.find(L"--plugin-dir"), std::wstring::npos);
}

class ToolWithoutStandIns : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        removeStandIns();
    }
    // ToolTest::TearDown restores both stand-in engines.
};

TEST_F(ToolWithoutStandIns, AMissingEngineIsExplainedWithWhatTheStandInEnginesOptionDoes) {
    writeScript(L"vbscripts\\fine.vbs", kFine);
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"-e", L"/a"}, false, false));
    EXPECT_EQ(tool.finish(), 1);
    std::string text = tool.transcript();
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("Missing language engine: Perlscript"), std::string::npos);
    EXPECT_NE(text.find("Missing language engine: Python"), std::string::npos);
    // Both the engines line and the note on the plug-in's start-up box name the option.
    size_t first = text.find("--stand-in-engines");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("note: the plug-in could not prepare its engines"), std::string::npos);
    // The search starts at the note, so the earlier mention cannot satisfy it. Were the note
    // absent, the start would be npos and this would fail too.
    EXPECT_NE(text.find("--stand-in-engines", text.find("note: the plug-in could not")),
              std::string::npos);
}

}  // namespace
}  // namespace tessarin::tooltest
