// A script's message box runs a message loop, so the host may call in again before the call
// that ran the script returns: shut-down, start-up, even the release of the plug-in object.
// The outer call must end normally with what it holds.
#include <algorithm>
#include <functional>

#include "plugin_test_fixture.h"

namespace tessarin::testing {
namespace {

class ReentrancyTest : public PluginTest {
  protected:
    // A procedure that shows a message box through Helper, as a script's MsgBox would.
    static FakeProcedure showsABox() {
        return [](FakeRun& run) { run.helper().DoMsg(u"hello"); };
    }
    std::function<void()> nestedUninitialize() {
        return [this] { plugs->Uninitialize(); };
    }
    std::function<void()> nestedInitialize() {
        return [this] { nestedResult = initialize(); };
    }
    std::function<void()> hostReleasesThePlugin() {
        return [this] { plugs.reset(); };
    }
    void allReleased(int initialization) {
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(engine(i, initialization).alive) << i;
    }
    bool nestedResult = false;
};

TEST_F(ReentrancyTest, ShutDownDuringADispatchPass) {
    define(u"box", {{u"ParseCommand", showsABox()}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"js answer")}});
    script(u"vbscripts\\a.vbs", "box");
    script(u"jscripts\\a.js", "claims");
    ASSERT_TRUE(initialize());
    boxes.whileOpen = nestedUninitialize();
    const Answer answer = command(u"c");
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"js answer");
    allReleased(0);
    EXPECT_FALSE(command(u"c").claimed);
}

TEST_F(ReentrancyTest, StartUpDuringADispatchPass) {
    define(u"box", {{u"ParseCommand", showsABox()}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"js answer")}});
    script(u"vbscripts\\a.vbs", "box");
    script(u"jscripts\\a.js", "claims");
    ASSERT_TRUE(initialize());
    boxes.whileOpen = nestedInitialize();
    const Answer answer = command(u"c");
    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(answer.claimed);
    EXPECT_EQ(answer.text, u"js answer");
    allReleased(0);
    engines.log->clear();
    EXPECT_EQ(command(u"c").text, u"js answer");
    EXPECT_FALSE(logWith("E5.module").empty());
}

TEST_F(ReentrancyTest, HostReleasesThePluginDuringADispatchPass) {
    define(u"box", {{u"ParseCommand", steps::sequence({steps::answer(u"mine"), showsABox(),
                                                       steps::setComplete(u"true")})}});
    script(u"vbscripts\\a.vbs", "box");
    ASSERT_TRUE(initialize());
    boxes.whileOpen = hostReleasesThePlugin();
    Text result;
    const bool claimed = plugs->ParseCommand(u"c", u"", nullptr, result);
    EXPECT_TRUE(claimed);
    EXPECT_EQ(result, u"mine");
    EXPECT_EQ(plugs, nullptr);
    allReleased(0);
}

TEST_F(ReentrancyTest, ShutDownAndStartUpDuringPublishing) {
    define(u"box",
           {{u"GetPublishInfo", steps::sequence({steps::addCommand(u"a", u"", u""), showsABox(),
                                                 steps::addCommand(u"b", u"", u"")})}});
    script(u"vbscripts\\a.vbs", "box");
    script(u"python\\a.py", "box");
    ASSERT_TRUE(initialize());
    for (auto nested : {nestedInitialize(), nestedUninitialize()}) {
        boxes.whileOpen = nested;
        Text name;
        std::int32_t commands = 0, tags = 0;
        EXPECT_TRUE(plugs->GetPublishInfo(name, commands, tags));
        EXPECT_EQ(name, u"Tessarin");
        // The counts describe the table the host reads next, even after a restart.
        ASSERT_GE(commands, 1);
        Text entryName, value, help;
        for (std::int32_t i = 1; i < commands; ++i)
            EXPECT_NO_THROW(plugs->GetPublishCommandInfo(i, entryName, value, help)) << i;
        // Entry 1 always exists, so the first index past the table is at least 2.
        EXPECT_THROW(
            plugs->GetPublishCommandInfo(std::max(commands, 2), entryName, value, help), Failure)
            << commands;
    }
    allReleased(1);
    Text name;
    std::int32_t commands = 0, tags = 0;
    plugs->GetPublishInfo(name, commands, tags);
    EXPECT_EQ(commands, 1);
}

TEST_F(ReentrancyTest, ShutDownDuringLoading) {
    defineAtLoad(u"box", showsABox());
    script(u"vbscripts\\a.vbs", "box");
    script(u"vbscripts\\b.vbs", "b");
    script(u"python\\a.py", "y");
    boxes.whileOpen = nestedUninitialize();
    EXPECT_TRUE(initialize());
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(engine(3).modules().front()->code, std::vector<Text>{u"y"});
    allReleased(0);
}

TEST_F(ReentrancyTest, StartUpDuringLoading) {
    defineAtLoad(u"box", showsABox());
    script(u"vbscripts\\a.vbs", "box");
    script(u"vbscripts\\b.vbs", "b");
    boxes.whileOpen = nestedInitialize();
    EXPECT_TRUE(initialize());
    EXPECT_TRUE(nestedResult);
    // The outer start-up went on numbering its own modules.
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(moduleNames(engine(0, 1)).back(), u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2");
    allReleased(0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(engine(i, 1).alive);
}

TEST_F(ReentrancyTest, ShutDownOrStartUpWhileAnErrorIsReported) {
    define(u"fails", {{u"ParseCommand", steps::raise(5, u"boom")}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"js answer")}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"jscripts\\a.js", "claims");
    for (auto nested : {nestedInitialize(), nestedUninitialize()}) {
        ASSERT_TRUE(initialize());
        boxes.whileOpen = nested;
        const Answer answer = command(u"c");
        EXPECT_TRUE(answer.claimed);
        EXPECT_EQ(answer.text, u"js answer");
    }
    // After the shut-down the report could not clear the error of an engine that was gone.
    FakeEngineCore& last = *engines.made[engines.made.size() - 4];
    EXPECT_EQ(last.currentError().number, 5);
}

TEST_F(ReentrancyTest, StartUpFromTheStartUpFailureBox) {
    engines.library->define(u"bad", FakeScript{{}, steps::raise(5, u"boom"), {}});
    script(u"vbscripts\\a.vbs", "bad");
    int boxesSeen = 0;
    // The first box is the engine's report, the second the start-up failure.
    boxes.whileOpen = [&] {
        boxes.whileOpen = [&] {
            ++boxesSeen;
            files = fakes::FakeFileSystem();
            nestedResult = initialize();
        };
    };
    EXPECT_FALSE(initialize());
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(engine(0, 1).alive);
}

}  // namespace
}  // namespace tessarin::testing
