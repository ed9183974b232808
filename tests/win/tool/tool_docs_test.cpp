// The VBScript and JScript examples of the scripting guide, taken from the guide itself and
// run through the host tool, so the guide cannot drift from what the plug-in does: each block
// loads without a report, and every command and tag it publishes is claimed.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// The bodies of the fenced blocks of one language, in order.
std::vector<std::string> fencedBlocks(const std::string& guide, const std::string& language) {
    std::vector<std::string> blocks;
    std::istringstream lines(guide);
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside && line == "```" + language) {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

std::string readGuide() {
    std::wstring source = hostdriver::winePathOf(environmentText(L"TESSARIN_SOURCE_DIR"));
    std::ifstream in(std::filesystem::path(source) / L"docs" / L"scripting-guide.md",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ToolTest, TheGuidesVBScriptAndJScriptExamplesLoadAndAnswerWhatTheyPublish) {
    std::string guide = readGuide();
    ASSERT_FALSE(guide.empty()) << "cannot read docs/scripting-guide.md (TESSARIN_SOURCE_DIR)";
    auto vbscript = fencedBlocks(guide, "vbscript");
    auto javascript = fencedBlocks(guide, "javascript");
    ASSERT_FALSE(vbscript.empty());
    ASSERT_FALSE(javascript.empty());
    for (size_t i = 0; i < vbscript.size(); ++i) {
        writeScript(L"vbscripts\\guide" + std::to_wstring(i + 1) + L".vbs", vbscript[i]);
    }
    for (size_t i = 0; i < javascript.size(); ++i) {
        writeScript(L"jscripts\\guide" + std::to_wstring(i + 1) + L".js", javascript[i]);
    }

    // First run: what the examples publish.
    ToolProcess publish;
    ASSERT_TRUE(publish.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false));
    EXPECT_EQ(publish.finish(), 0);
    SCOPED_TRACE(publish.transcript());
    EXPECT_TRUE(publish.all("box").empty()) << "an example fails to load";
    std::vector<std::wstring> lines;
    for (const auto& command : publish.all("publishedCommand")) {
        lines.push_back(L"/" + command["name"].text + L" Ada");
    }
    for (const auto& tag : publish.all("publishedTag")) lines.push_back(L"tag " + tag["name"].text);
    ASSERT_GE(publish.all("publishedCommand").size(), vbscript.size() + javascript.size())
        << "every example publishes at least one command";

    // Second run: each published command and tag, claimed without an error report.
    std::vector<std::wstring> args = {L"--plugin-dir", dir(), L"--stand-in-engines"};
    for (const auto& line : lines) {
        args.push_back(L"-e");
        args.push_back(line);
    }
    ToolProcess session;
    ASSERT_TRUE(session.start(args, false));
    EXPECT_EQ(session.finish(), 0);
    SCOPED_TRACE(session.transcript());
    EXPECT_TRUE(session.all("box").empty()) << "an example reports an error";
    auto calls = session.all("call");
    ASSERT_EQ(calls.size(), lines.size());
    for (const auto& call : calls) {
        EXPECT_TRUE(call["result"].isTrue())
            << "not claimed: "
            << std::string(call["args"].items[0].text.begin(), call["args"].items[0].text.end());
    }
}

}  // namespace
}  // namespace tessarin::tooltest

namespace tessarin::tooltest {
namespace {

std::string readSource(const std::wstring& relative) {
    std::wstring source = hostdriver::winePathOf(environmentText(L"TESSARIN_SOURCE_DIR"));
    std::ifstream in(std::filesystem::path(source) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The VBScript and JScript templates, copied where they belong, load without a report or a
// warning and answer every command and tag they publish, under --strict.
TEST_F(ToolTest, TheVBScriptAndJScriptTemplatesLoadAndAnswerWhatTheyPublish) {
    std::string vbs = readSource(L"examples\\templates\\template.vbs");
    std::string js = readSource(L"examples\\templates\\template.js");
    ASSERT_FALSE(vbs.empty());
    ASSERT_FALSE(js.empty());
    writeScript(L"vbscripts\\mine.vbs", vbs);
    writeScript(L"jscripts\\mine.js", js);
    ToolProcess tool;
    ASSERT_TRUE(
        tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"--strict", L"-e",
                    L"/mycommand hi => You said: hi", L"-e", L"tag (mytag) => my tag's text", L"-e",
                    L"notify Code|text|Ada", L"-e", L"expect unclaimed"},
                   false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    EXPECT_TRUE(tool.all("box").empty());
    // Both publish the same names: the only warnings are that they do.
    EXPECT_EQ(tool.all("warning").size(), 2u);
    for (const auto& warning : tool.all("warning")) {
        EXPECT_NE(warning["message"].text.find(L"published twice"), std::wstring::npos);
    }
    EXPECT_EQ(tool.all("publishedCommand").size(), 2u);
    ASSERT_EQ(tool.all("summary").size(), 1u);
    EXPECT_EQ(tool.all("summary")[0]["failed"].number, 0);
    EXPECT_EQ(tool.all("summary")[0]["passed"].number, 3);
}

}  // namespace
}  // namespace tessarin::tooltest
