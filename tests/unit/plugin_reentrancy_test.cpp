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

// After a nested shut-down or restart no module or engine that had not run yet is asked; the
// pass ends with what the reply holds, and a claim by the script that was running counts.
TEST_F(ReentrancyTest, ANestedShutDownOrStartUpEndsTheDispatchPass) {
    struct Case {
        const char* name;
        bool restart;         // a nested Initialize, else a nested Uninitialize
        bool claimsAfterBox;  // the running script claims once its box is closed
    };
    const Case cases[] = {{"shut-down", false, false},
                          {"shut-down, claimed", false, true},
                          {"restart", true, false},
                          {"restart, claimed", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        define(u"box", {{u"ParseCommand",
                         steps::sequence({steps::answer(u"mine"), showsABox(),
                                          steps::setComplete(c.claimsAfterBox ? u"true" : u"")})}});
        define(u"claims", {{u"ParseCommand", steps::claim(u"later")}});
        script(u"vbscripts\\a.vbs", "box");
        script(u"vbscripts\\b.vbs", "claims");
        script(u"jscripts\\a.js", "claims");
        script(u"perlscripts\\a.pl", "claims");
        script(u"python\\a.py", "claims");
        ASSERT_TRUE(initialize());
        const std::size_t made = engines.made.size();
        engines.log->clear();
        boxes.whileOpen = c.restart ? nestedInitialize() : nestedUninitialize();

        const Answer answer = command(u"c");
        EXPECT_EQ(answer.claimed, c.claimsAfterBox);
        EXPECT_EQ(answer.text, u"mine");
        // The global module, then the first file's, whose box ended the session.
        const std::string old = "E" + std::to_string(made - 3) + ".module(";
        EXPECT_EQ(logWith("run(ParseCommand)"),
                  (std::vector<std::string>{
                      old + "Global).run(ParseCommand)",
                      old + "Module: C:\\Plugins\\vbscripts\\a.vbs: 1).run(ParseCommand)"}));
        for (std::size_t i = made - 4; i < made; ++i) EXPECT_FALSE(engines.made[i]->alive) << i;

        // The plug-in goes on from the host's last call: nothing until it starts again.
        if (c.restart) {
            EXPECT_TRUE(nestedResult);
        } else {
            EXPECT_FALSE(command(u"c").claimed);
            ASSERT_TRUE(initialize());
        }
        EXPECT_EQ(command(u"c").text, c.claimsAfterBox ? u"mine" : u"later");
        plugs->Uninitialize();
    }
}

// The host delivers another command, tag or notification while a script's box is open. Both
// passes share the one reply object; each call must give its own scripts' answer.
TEST_F(ReentrancyTest, ANestedPassDoesNotChangeTheAnswerOfThePassItInterrupted) {
    const FakeProcedure parseCommand = [](FakeRun& run) {
        const Text& name = run.args.at(0);
        if (name == u"warn") {
            run.helper().DoMsg(u"warning");
        } else if (name == u"done") {
            steps::claim(u"done's own answer")(run);
            run.helper().DoMsg(u"done");
        } else if (name == u"fail") {
            run.helper().DoMsg(u"about to fail");
            run.raise(5, u"boom");
        } else if (name == u"hello") {
            steps::claim(u"Hello, " + run.args.at(1) + u"!")(run);
        }
    };
    const FakeProcedure parseTag = [](FakeRun& run) {
        steps::claim(u"tag " + run.args.at(0))(run);
    };
    const FakeProcedure receiveNotify = [](FakeRun& run) {
        if (run.args.at(0) == u"first") run.helper().DoMsg(u"first");
        if (run.args.at(0) == u"second") steps::claim(u"reply to second")(run);
    };
    define(u"all", {{u"ParseCommand", parseCommand},
                    {u"ParseTag", parseTag},
                    {u"ReceiveNotify", receiveNotify}});
    script(u"vbscripts\\a.vbs", "all");
    ASSERT_TRUE(initialize());

    const auto hostCommand = [this](const Text& name, const Text& argument) {
        return command(name, argument);
    };
    const auto hostTag = [this](const Text& name, const Text&) {
        Text result = u"stale";
        const bool claimed = plugs->ParseTag(name, nullptr, result);
        return Answer{claimed, result};
    };
    const auto hostNotify = [this](const Text& code, const Text&) {
        Text result = u"stale";
        const bool claimed = plugs->ReceiveNotify(code, u"text", u"contact", nullptr, result);
        return Answer{claimed, result};
    };
    using HostCall = std::function<Answer(const Text&, const Text&)>;
    struct Call {
        HostCall call;
        Text name;
        Text argument;
        Answer expected;
    };
    struct Case {
        const char* name;
        Call outer;
        Call nested;
    };
    const Case cases[] = {
        {"a box, then nothing claimed",
         {hostCommand, u"warn", u"", {false, u""}},
         {hostCommand, u"hello", u"Ada", {true, u"Hello, Ada!"}}},
        {"claimed before the box, nobody claims inside",
         {hostCommand, u"done", u"", {true, u"done's own answer"}},
         {hostCommand, u"nobody", u"", {false, u""}}},
        {"claimed before the box, another claim inside",
         {hostCommand, u"done", u"", {true, u"done's own answer"}},
         {hostCommand, u"hello", u"Ada", {true, u"Hello, Ada!"}}},
        {"a box, then a run-time error",
         {hostCommand, u"fail", u"", {false, u""}},
         {hostCommand, u"hello", u"Ada", {true, u"Hello, Ada!"}}},
        {"a tag inside a command's box",
         {hostCommand, u"warn", u"", {false, u""}},
         {hostTag, u"(t)", u"", {true, u"tag (t)"}}},
        {"a notification inside a notification's box",
         {hostNotify, u"first", u"", {false, u""}},
         {hostNotify, u"second", u"", {true, u"reply to second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer nested{false, u"not run"};
        boxes.whileOpen = [&] { nested = c.nested.call(c.nested.name, c.nested.argument); };
        const Answer outer = c.outer.call(c.outer.name, c.outer.argument);
        EXPECT_FALSE(boxes.whileOpen) << "no box was shown";
        EXPECT_EQ(nested.claimed, c.nested.expected.claimed);
        EXPECT_EQ(nested.text, c.nested.expected.text);
        EXPECT_EQ(outer.claimed, c.outer.expected.claimed);
        EXPECT_EQ(outer.text, c.outer.expected.text);
    }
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
    // A restart keeps the Helper, which holds what the running script registered; a shut-down
    // leaves none, and the host reads a fresh table. The Python script is run in neither.
    const std::int32_t expected[] = {3, 1};
    int round = 0;
    for (auto nested : {nestedInitialize(), nestedUninitialize()}) {
        boxes.whileOpen = nested;
        engines.log->clear();
        Text name;
        std::int32_t commands = 0, tags = 0;
        EXPECT_TRUE(plugs->GetPublishInfo(name, commands, tags));
        EXPECT_EQ(name, u"Tessarin");
        EXPECT_EQ(logWith("run(GetPublishInfo)").size(), 2u) << round;  // Global and a.vbs
        EXPECT_EQ(commands, expected[round++]);
        // The counts describe the table the host reads next, even after a restart.
        ASSERT_GE(commands, 1);
        Text entryName, value, help;
        for (std::int32_t i = 1; i < commands; ++i)
            EXPECT_NO_THROW(plugs->GetPublishCommandInfo(i, entryName, value, help)) << i;
        // Entry 1 always exists, so the first index past the table is at least 2.
        EXPECT_THROW(plugs->GetPublishCommandInfo(std::max(commands, 2), entryName, value, help),
                     Failure)
            << commands;
    }
    allReleased(1);
    Text name;
    std::int32_t commands = 0, tags = 0;
    plugs->GetPublishInfo(name, commands, tags);
    EXPECT_EQ(commands, 1);
}

// A nested shut-down or restart ends the outer start-up: nothing more is loaded into its
// engines, and it returns false without a box of its own, since nothing failed.
TEST_F(ReentrancyTest, ShutDownDuringLoading) {
    defineAtLoad(u"box", showsABox());
    script(u"vbscripts\\a.vbs", "box");
    script(u"vbscripts\\b.vbs", "b");
    script(u"python\\a.py", "y");
    boxes.whileOpen = nestedUninitialize();
    EXPECT_FALSE(initialize());
    EXPECT_EQ(moduleNames(engine(0)),
              (std::vector<Text>{u"Global", u"Module: C:\\Plugins\\vbscripts\\a.vbs: 1"}));
    EXPECT_TRUE(engine(3).modules().front()->code.empty());
    EXPECT_EQ(files.listings.size(), 1u);
    EXPECT_EQ(boxTexts(), std::vector<Text>{u"hello"});
    allReleased(0);

    // The next start-up loads everything.
    EXPECT_TRUE(initialize());
    EXPECT_EQ(moduleNames(engine(0, 1)).back(), u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(engine(3, 1).modules().front()->code, std::vector<Text>{u"y"});
}

TEST_F(ReentrancyTest, StartUpDuringLoading) {
    defineAtLoad(u"box", showsABox());
    script(u"vbscripts\\a.vbs", "box");
    script(u"vbscripts\\b.vbs", "b");
    boxes.whileOpen = nestedInitialize();
    // The host is told what the session now running gave: the nested start-up loaded fine.
    EXPECT_TRUE(initialize());
    EXPECT_TRUE(nestedResult);
    // The outer start-up stopped after the file whose box restarted; the nested one loaded all.
    EXPECT_EQ(moduleNames(engine(0)).back(), u"Module: C:\\Plugins\\vbscripts\\a.vbs: 1");
    EXPECT_EQ(moduleNames(engine(0, 1)).back(), u"Module: C:\\Plugins\\vbscripts\\b.vbs: 2");
    EXPECT_EQ(boxTexts(), (std::vector<Text>{u"hello", u"hello"}));
    allReleased(0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(engine(i, 1).alive);
}

// A failure of the file whose error report ended the session is not reported as a start-up
// failure: the start-up ends quietly with false.
TEST_F(ReentrancyTest, ShutDownFromTheReportOfAFailingFile) {
    engines.library->define(u"bad", FakeScript{{}, steps::raise(5, u"boom"), {}});
    engines.library->defineSyntaxError(u"broken");
    for (const char* file : {"bad", "broken"}) {
        SCOPED_TRACE(file);
        files = fakes::FakeFileSystem();
        script(u"vbscripts\\a.vbs", file);
        script(u"vbscripts\\b.vbs", "b");
        boxes.shown.clear();
        boxes.whileOpen = nestedUninitialize();
        EXPECT_FALSE(initialize());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, u"Error from script.");
        EXPECT_EQ(files.reads.size(), 1u);
    }
}

TEST_F(ReentrancyTest, ShutDownOrStartUpWhileAnErrorIsReported) {
    define(u"fails", {{u"ParseCommand", steps::raise(5, u"boom")}});
    define(u"claims", {{u"ParseCommand", steps::claim(u"js answer")}});
    script(u"vbscripts\\a.vbs", "fails");
    script(u"jscripts\\a.js", "claims");
    for (auto nested : {nestedInitialize(), nestedUninitialize()}) {
        ASSERT_TRUE(initialize());
        boxes.whileOpen = nested;
        engines.log->clear();
        const Answer answer = command(u"c");
        EXPECT_FALSE(answer.claimed);
        EXPECT_EQ(answer.text, u"");
        EXPECT_EQ(logWith("run(ParseCommand)").size(), 2u);  // Global and a.vbs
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
    // The start-up failed, but the host gets the session the nested start-up left running.
    EXPECT_TRUE(initialize());
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(engine(0, 1).alive);
}

}  // namespace
}  // namespace tessarin::testing
