// The host tool names the file a script error report is about, decodes its number and names
// a file's encoding problem, next to the box's own text, which stays as the plug-in showed it.
#include <gtest/gtest.h>

#include "tool_process.h"

namespace tessarin::tooltest {
namespace {

// Runs the host tool on small faulty scripts and checks what its box events add to each error
// report. Each test writes scripts into the fixture's plug-in directory, starts the tool, lets it
// finish and only then reads the collected events. Good scripts sit beside the faulty ones, so the
// exact box count also shows that the good ones raise no report. Boxes are compared by position,
// which makes the order of the reports part of the check.
std::wstring fileOf(const Json& box) {
    return box["file"].text;
}
// The size check comes first because the subtraction would wrap around for a tail longer than the
// text. Paths are compared by their tail, as the directory in front depends on the environment and
// the test's name.
bool endsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ToolTest, LoadingReportsNameTheFileDecodeTheNumberAndNameAByteOrderMark) {
    writeScript(L"vbscripts\\a_fine.vbs", "Sub GetPublishInfo()\nEnd Sub\n");
    // The first three bytes are the UTF-8 byte-order mark. The last escape ends at the S, which is
    // no hex digit; a letter from A to F there would be read as part of it.
    writeScript(L"vbscripts\\b_bom.vbs", "\xEF\xBB\xBFSub GetPublishInfo()\nEnd Sub\n");
    writeScript(L"vbscripts\\c_broken.vbs", "Sub Foo(\n");
    writeScript(L"jscripts\\broken.js", "function f( {\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto boxes = tool.all("box");
    ASSERT_EQ(boxes.size(), 3u);
    // The box's own text is untouched: the plug-in's eight lines.
    EXPECT_EQ(boxes[0]["text"].text.rfind(L"Error from vbscript: \r\n\r\nDescription: ", 0), 0u);
    EXPECT_TRUE(endsWith(fileOf(boxes[0]), L"\\vbscripts\\b_bom.vbs"));
    EXPECT_NE(boxes[0]["note"].text.find(L"byte-order mark"), std::wstring::npos);
    EXPECT_EQ(boxes[0]["line"].number, 1);
    EXPECT_TRUE(endsWith(fileOf(boxes[1]), L"\\vbscripts\\c_broken.vbs"));
    EXPECT_FALSE(boxes[1].has("note"));
    EXPECT_TRUE(endsWith(fileOf(boxes[2]), L"\\jscripts\\broken.js"));
    // The low 16 bits carry the error number: 0x03EE is 1006, the number in the decoded text
    // below.
    EXPECT_EQ(boxes[2]["numberHex"].text, L"0x800A03EE");
    EXPECT_EQ(boxes[2]["numberText"].text, L"JScript compilation error 1006: Expected ')'");
}

TEST_F(ToolTest, RunTimeReportsNameTheFileThatDefinesTheProcedureAndDecodeTheNumber) {
    writeScript(L"vbscripts\\quiet.vbs", "Sub ParseTag(sTag)\nEnd Sub\n");
    writeScript(L"vbscripts\\typed.vbs", "Sub ParseCommand(a, b)\n  x = \"a\" + 1\nEnd Sub\n");
    writeScript(L"vbscripts\\other.vbs", "Sub ParseCommand(a, b)\nEnd Sub\n");
    writeScript(L"jscripts\\raise.js",
                "function ParseCommand(a, b) {\n  Helper.GetTagName(0);\n}\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/go"}, false));
    EXPECT_EQ(tool.finish(), 0);
    SCOPED_TRACE(tool.transcript());
    auto boxes = tool.all("box");
    ASSERT_EQ(boxes.size(), 2u);
    // quiet.vbs has no ParseCommand and other.vbs has one without a fault, so neither may be named
    // here.
    EXPECT_TRUE(endsWith(fileOf(boxes[0]), L"\\vbscripts\\typed.vbs"));
    EXPECT_EQ(boxes[0]["numberHex"].text, L"0x800A000D");
    EXPECT_EQ(boxes[0]["numberText"].text, L"VBScript run-time error 13: Type mismatch");
    EXPECT_TRUE(endsWith(fileOf(boxes[1]), L"\\jscripts\\raise.js"));
    EXPECT_EQ(boxes[1]["numberText"].text, L"Tessarin's own error 9: Subscript out of range");
}

TEST_F(ToolTest, AFailedStartUpNamesTheFileItStoppedIn) {
    writeScript(L"vbscripts\\a_fine.vbs", "Sub ParseCommand(a, b)\nEnd Sub\n");
    writeScript(L"vbscripts\\b_stops.vbs", "Err.Raise 1000, \"starter\", \"cannot start\"\n");
    ToolProcess tool;
    ASSERT_TRUE(tool.start({L"--plugin-dir", dir(), L"--stand-in-engines", L"-e", L"/x"}, false));
    EXPECT_EQ(tool.finish(), 1);
    SCOPED_TRACE(tool.transcript());
    auto boxes = tool.all("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(endsWith(fileOf(boxes[0]), L"\\vbscripts\\b_stops.vbs"));
    EXPECT_EQ(boxes[1]["text"].text, L"Error: cannot start");
    EXPECT_TRUE(endsWith(fileOf(boxes[1]), L"\\vbscripts\\b_stops.vbs"));
    ASSERT_EQ(tool.all("error").size(), 1u);
    EXPECT_NE(tool.all("error")[0]["message"].text.find(L"b_stops.vbs"), std::wstring::npos);
    EXPECT_EQ(tool.all("call").size(), 0u);
}

}  // namespace
}  // namespace tessarin::tooltest
