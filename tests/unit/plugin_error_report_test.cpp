// The reports of script errors: one box per error, its exact text, and the clearing after it.
#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

// Makes fake scripts raise errors during a dispatch and checks the box that follows. The raised
// error stays in its engine while the report reads it property by property, shows one box and then
// clears it. A read or a box that fails ends the report early and leaves the error uncleared.
// Engines are numbered from 0 in the order VBScript, JScript, Perl, Python, and engine(i, 1) is
// the one made by the second initialize().
constexpr std::uint32_t kReportStyle = 16;

// Takes a whole error record, so a test can choose the source, text, line and column that
// steps::raise is not given. The record is captured by value because the procedure runs long after
// the caller's temporary is gone.
FakeProcedure raising(FakeScriptError error) {
    return [error](FakeRun& run) { run.raise(error); };
}

// The calls an engine received after a point in its record.
std::vector<std::string> callsSince(FakeEngineCore& core, std::size_t from) {
    return std::vector<std::string>(core.calls.begin() + static_cast<std::ptrdiff_t>(from),
                                    core.calls.end());
}

TEST_F(PluginTest, ReportShowsTheErrorDetailsLineByLine) {
    define(u"fails",
           {{u"ParseCommand", raising({13, u"Type mismatch",
                                       Text(u"Microsoft JScript runtime error"), u"", 3, 0})}});
    script(u"jscripts\\a.js", "fails");
    ASSERT_TRUE(initialize());
    // Marks the end of the calls made while loading, so that only those of the dispatch are
    // compared below.
    const std::size_t before = engine(1).calls.size();
    command(u"c");
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Properties that are empty or zero keep their lines: Text is followed by nothing and Column
    // by 0.
    EXPECT_EQ(boxes.shown[0].text,
              u"Error from jscript: \r\n\r\nDescription: Type mismatch\r\nText: \r\nNumber: "
              u"13\r\nLine: 3\r\nColumn: 0\r\nSource: Microsoft JScript runtime error");
    EXPECT_EQ(boxes.shown[0].title, u"Error from script.");
    EXPECT_EQ(boxes.shown[0].style, kReportStyle);
    EXPECT_EQ(engine(1).currentError().number, 0);
    // Each property read from an error object fetched afresh; cleared after the box.
    std::vector<std::string> errorCalls;
    // rfind with position 0 can match only at the start, so this is a prefix test that keeps both
    // the plain error calls and the property reads.
    for (const auto& call : callsSince(engine(1), before))
        if (call.rfind("error", 0) == 0) errorCalls.push_back(call);
    EXPECT_EQ(errorCalls, (std::vector<std::string>{"error", "error.description", "error",
                                                    "error.text", "error", "error.number", "error",
                                                    "error.line", "error", "error.column", "error",
                                                    "error.source", "error", "error.clear"}));
}

TEST_F(PluginTest, EachEngineReportsUnderItsOwnFirstLine) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"vbscripts\\a.vbs", u"Error from vbscript: "},
        {u"jscripts\\a.js", u"Error from jscript: "},
        {u"perlscripts\\a.pl", u"Error from pscript: "},
        {u"python\\a.py", u"Error from Python: "},
    };
    // Numbers must print as signed decimals at the far ends too: -2147467259 is 0x80004005 read as
    // a signed value, and the column is the largest int32. The empty source still gets its line.
    define(u"fails",
           {{u"ParseTag", raising({-2147467259, u"Bad", Text(), u"x = 1 / 0", -1, 2147483647})}});
    for (const auto& [path, firstLine] : cases) {
        boxes.shown.clear();
        // Drops the script of the previous round, so that only the engine under test can fail and
        // exactly one box is due.
        files = fakes::FakeFileSystem();
        script(path, "fails");
        ASSERT_TRUE(initialize());
        Text out;
        plugs->ParseTag(u"t", nullptr, out);
        ASSERT_EQ(boxes.shown.size(), 1u) << asciiOnly(firstLine);
        EXPECT_EQ(boxes.shown[0].text,
                  Text(firstLine) +
                      u"\r\n\r\nDescription: Bad\r\nText: x = 1 / 0\r\nNumber: -2147467259\r\n"
                      u"Line: -1\r\nColumn: 2147483647\r\nSource: ");
    }
}

TEST_F(PluginTest, TwoFailingScriptsGiveTwoReportsInTurn) {
    define(u"fails", {{u"ParseCommand", steps::raise(1, u"first")}});
    define(u"fails too", {{u"ParseCommand", steps::raise(2, u"second")}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"python\\a.py", "fails too");
    ASSERT_TRUE(initialize());
    // An error is not a claim, so one command runs on from the failing VBScript file to the
    // failing Python file and reports both.
    command(u"c");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text.rfind(u"Error from vbscript: \r\n\r\nDescription: first", 0), 0u);
    EXPECT_EQ(boxes.shown[1].text.rfind(u"Error from Python: \r\n\r\nDescription: second", 0), 0u);
    EXPECT_NE(boxes.shown[1].text.find(u"Source: Python runtime error"), Text::npos);
}

TEST_F(PluginTest, ABoxThatFailsLeavesTheErrorUncleared) {
    define(u"fails", {{u"ParseCommand", steps::sequence({steps::raise(7, u"x")})}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"ok")}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"jscripts\\a.js", "claims");
    ASSERT_TRUE(initialize());
    boxes.failNext = true;
    const Answer answer = command(u"c");
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Clearing comes after the box, so a box that throws leaves error 7 in place. The pass is not
    // stopped by it: JScript is still asked and claims.
    EXPECT_EQ(engine(0).currentError().number, 7);
    EXPECT_EQ(std::count(engine(0).calls.begin(), engine(0).calls.end(), "error.clear"), 0);
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"ok");
}

TEST_F(PluginTest, AFailingReadEndsTheReportWithoutABox) {
    define(u"fails", {{u"ParseCommand", steps::raise(7, u"x")}});
    script(u"vbscripts\\a.vbs", "fails");
    // The hook has to be set before initialize(), because it is installed in each engine as that
    // engine is created.
    engines.onCreate = [](FakeEngineCore& core) {
        core.beforeCall = [](const std::string& call) {
            if (call == "error.column") throw Failure(5, u"no column");
        };
    };
    ASSERT_TRUE(initialize());
    command(u"c");
    EXPECT_TRUE(boxes.shown.empty());
    // Column is read before source, so the failure there ends the report with the source unread,
    // no box shown and nothing cleared.
    EXPECT_EQ(engine(0).calls.back(), "error.column");
    EXPECT_EQ(std::count(engine(0).calls.begin(), engine(0).calls.end(), "error.source"), 0);
}

TEST_F(PluginTest, EngineWithRefusedEventsStillReportsEachErrorOnce) {
    // Set before initialize(), so no engine can announce its errors through events. Each error
    // must still be reported, once and not twice, and cleared afterwards.
    engines.eventsRefused = true;
    define(u"fails", {{u"ParseCommand", steps::raise(9, u"Subscript out of range")}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"jscripts\\a.js", "fails");
    ASSERT_TRUE(initialize());
    command(u"c");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[0].text.find(u"Number: 9\r\n"), Text::npos);
    EXPECT_EQ(boxes.shown[1].text.rfind(u"Error from jscript: ", 0), 0u);
    EXPECT_EQ(engine(0).currentError().number, 0);
}

TEST_F(PluginTest, ReplacedEnginesReportNothingMore) {
    // The second initialize() builds a new set of engines and must disconnect the handlers of the
    // first; otherwise a replaced engine could still put up boxes. Uninitialize() then disconnects
    // the new set as well.
    ASSERT_TRUE(initialize());
    ASSERT_TRUE(initialize());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(engine(i).handlerConnected()) << i;
        EXPECT_TRUE(engine(i, 1).handlerConnected()) << i;
    }
    plugs->Uninitialize();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(engine(i, 1).handlerConnected()) << i;
}

}  // namespace
}  // namespace tessarin::testing
