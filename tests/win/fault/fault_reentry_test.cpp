// A host that calls the plug-in again while one of its message boxes is open: a script's DoMsg
// box or a script error report pumps messages, and the host shuts the plug-in down and starts
// it again from inside. The outer call must end normally and the plug-in keep working.
#include <string>

#include "win/e2e/e2e_fixture.h"

namespace tessarin::e2e {
namespace {

const char kJsClaim[] =
    "function ParseCommand(c, a) {\n"
    "    if (c == \"js\") { CommandInfo.sResult = \"js answer\"; CommandInfo.complete = \"true\"; "
    "}\n"
    "}\n";

const char kVbsCommands[] =
    "Sub GetPublishInfo()\n"
    "    Helper.AddCommand \"before\", \"/before\", \"\"\n"
    "    Helper.DoMsg \"publishing\"\n"
    "    Helper.AddCommand \"after\", \"/after\", \"\"\n"
    "End Sub\n"
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    Select Case sCommand\n"
    "    Case \"msg\"\n"
    "        Helper.DoMsg \"in command\"\n"
    "        CommandInfo.sResult = \"after the box\"\n"
    "        CommandInfo.complete = \"true\"\n"
    "    Case \"fail\"\n"
    "        Err.Raise 1000, \"src\", \"desc\"\n"
    "    Case \"plain\"\n"
    "        CommandInfo.sResult = \"plain\"\n"
    "        CommandInfo.complete = \"true\"\n"
    "    End Select\n"
    "End Sub\n";

class ReentryTest : public PluginTest {
  protected:
    // Queues a shut-down and a new start-up for the next box that opens.
    void restartInNextBox() {
        boxes_.whileNextBoxOpen([this] {
            nestedUninit_ = plugin_.Uninitialize();
            nestedInit_ = initialize();
        });
    }

    void expectNestedCallsRan() {
        EXPECT_EQ(boxes_.pendingActions(), 0u);
        EXPECT_TRUE(nestedUninit_.ok()) << nestedUninit_.describe();
        EXPECT_TRUE(nestedUninit_.result.isEmpty());
        EXPECT_TRUE(nestedInit_.ok()) << nestedInit_.describe();
        EXPECT_TRUE(nestedInit_.result.isTrue()) << nestedInit_.result.describe();
    }

    void expectWorking() {
        EXPECT_EQ(command(L"plain").text, L"plain");
        EXPECT_EQ(command(L"js").text, L"js answer");
        Published info = publish();
        EXPECT_TRUE(info.call.result.isTrue()) << info.call.describe();
    }

    CallResult nestedUninit_;
    CallResult nestedInit_;
};

TEST_F(ReentryTest, RestartFromABoxShownWhileLoading) {
    writeScript(L"vbscripts\\a.vbs", std::string("Helper.DoMsg \"loading\"\n") + kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    restartInNextBox();

    CallResult outer = initialize();
    ASSERT_TRUE(outer.ok()) << outer.describe();
    // The restart ended the outer start-up's session: it loads nothing more, shows no box of
    // its own, and says what the session now running gave, the nested start-up's true.
    EXPECT_TRUE(outer.result.isTrue()) << outer.result.describe();
    expectNestedCallsRan();
    // The outer and the nested start-up each ran the top-level code once.
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"loading");
    EXPECT_EQ(boxes_.boxes()[1].text, L"loading");

    boxes_.clear();
    EXPECT_EQ(command(L"plain").text, L"plain");
    EXPECT_EQ(command(L"js").text, L"js answer");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ReentryTest, RestartFromADoMsgBoxInsideACommand) {
    writeScript(L"vbscripts\\a.vbs", kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    ASSERT_TRUE(initialize().result.isTrue());
    restartInNextBox();

    Answer answer = command(L"msg");
    ASSERT_TRUE(answer.call.ok()) << answer.call.describe();
    expectNestedCallsRan();
    // The script goes on after its box and its answer reaches the host.
    EXPECT_TRUE(answer.claimed());
    EXPECT_EQ(answer.text, L"after the box");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, L"in command");

    expectWorking();
    boxes_.clear();
    EXPECT_EQ(command(L"msg").text, L"after the box");
}

TEST_F(ReentryTest, RestartFromAScriptErrorReport) {
    writeScript(L"vbscripts\\a.vbs", kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    ASSERT_TRUE(initialize().result.isTrue());
    restartInNextBox();

    Answer answer = command(L"fail");
    ASSERT_TRUE(answer.call.ok()) << answer.call.describe();
    expectNestedCallsRan();
    EXPECT_TRUE(answer.call.result.isFalse()) << answer.call.result.describe();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].title, L"Error from script.");

    // Neither the old engine's error nor the new engines report anything more.
    boxes_.clear();
    EXPECT_EQ(command(L"plain").text, L"plain");
    EXPECT_EQ(command(L"js").text, L"js answer");
    EXPECT_TRUE(boxes_.boxes().empty());
    expectWorking();
}

TEST_F(ReentryTest, RestartFromABoxWhilePublishing) {
    writeScript(L"vbscripts\\a.vbs", kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    ASSERT_TRUE(initialize().result.isTrue());
    restartInNextBox();

    Published info = publish();
    ASSERT_TRUE(info.call.ok()) << info.call.describe();
    expectNestedCallsRan();
    EXPECT_TRUE(info.call.result.isTrue());
    EXPECT_EQ(info.name, L"Tessarin");
    // The counts the host is given must be those of the table it then reads the entries from:
    // every index below the count is served, and (entry 1 always exists) no index past it.
    // The restart left a fresh table, and no script after the running one published into it.
    EXPECT_EQ(info.commands, 1);
    for (long i = 1; i < info.commands; ++i) {
        Entry entry = commandEntry(i);
        EXPECT_TRUE(entry.call.ok())
            << "index " << i << " of " << info.commands << ": " << entry.call.describe();
    }
    if (info.commands > 1) EXPECT_FALSE(commandEntry(info.commands).call.ok());
    expectWorking();
}

// Only the shut-down, with no new start-up: the outer start-up still ends normally, and the
// plug-in starts again when the host asks.
TEST_F(ReentryTest, ShutDownFromABoxShownWhileLoading) {
    writeScript(L"vbscripts\\a.vbs", std::string("Helper.DoMsg \"loading\"\n") + kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    boxes_.whileNextBoxOpen([this] { nestedUninit_ = plugin_.Uninitialize(); });

    CallResult outer = initialize();
    ASSERT_TRUE(outer.ok()) << outer.describe();
    // The loading stops with the host's shut-down and the start-up says false, with no box of
    // its own; the shut-down stays in force, so nothing answers until the next start-up.
    EXPECT_TRUE(outer.result.isFalse()) << outer.result.describe();
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.pendingActions(), 0u);
    EXPECT_TRUE(nestedUninit_.result.isEmpty()) << nestedUninit_.describe();
    EXPECT_FALSE(command(L"plain").claimed());

    ASSERT_TRUE(initialize().result.isTrue());
    expectWorking();
}

// Once a script's box has let the host shut down or restart, no later module or engine of the
// same pass is asked: the JScript and Python scripts would claim, but the host gets what the
// running script left.
TEST_F(ReentryTest, NoLaterScriptIsAskedOnceTheHostEndedTheSession) {
    writeScript(L"vbscripts\\a.vbs",
                "Sub ParseCommand(sCommand, sCommandArg)\n"
                "    Helper.DoMsg \"stopping\"\n"
                "    CommandInfo.sResult = \"vbs\"\n"
                "End Sub\n");
    writeScript(L"jscripts\\b.js", jsClaim("stop", "js answer"));
    writeScript(L"python\\c.py", vbsClaim("stop", "py answer"));
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "shut-down");
        ASSERT_TRUE(initialize().result.isTrue());
        boxes_.clear();
        if (restart)
            restartInNextBox();
        else
            boxes_.whileNextBoxOpen([this] { nestedUninit_ = plugin_.Uninitialize(); });

        Answer answer = command(L"stop");
        ASSERT_TRUE(answer.call.ok()) << answer.call.describe();
        EXPECT_EQ(boxes_.pendingActions(), 0u);
        EXPECT_TRUE(answer.call.result.isFalse()) << answer.call.result.describe();
        EXPECT_EQ(answer.text, L"vbs");
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        if (restart) {
            expectNestedCallsRan();
            boxes_.whileNextBoxOpen([] {});
            EXPECT_EQ(command(L"stop").text, L"js answer");
        } else {
            EXPECT_FALSE(command(L"stop").claimed());
        }
    }
}

// A second command from inside the first one's box: each call gets its own answer.
TEST_F(ReentryTest, AnotherCommandFromABoxInsideACommand) {
    writeScript(L"vbscripts\\a.vbs", kVbsCommands);
    writeScript(L"jscripts\\b.js", kJsClaim);
    ASSERT_TRUE(initialize().result.isTrue());
    Answer inner;
    boxes_.whileNextBoxOpen([&] { inner = command(L"js"); });

    Answer outer = command(L"msg");
    EXPECT_EQ(boxes_.pendingActions(), 0u);
    EXPECT_TRUE(inner.claimed()) << inner.call.describe();
    EXPECT_EQ(inner.text, L"js answer");
    EXPECT_TRUE(outer.claimed()) << outer.call.describe();
    EXPECT_EQ(outer.text, L"after the box");
}

// A command, tag or notification that the host delivers while a script's box is open runs in
// the same session and uses the one CommandInfo or RNotify of it: each call must give its own
// scripts' answer all the same, the nested one and the one it interrupted.
const char kNestedAnswers[] =
    "Sub ParseCommand(sCommand, sCommandArg)\n"
    "    Select Case sCommand\n"
    "    Case \"warn\"\n"
    "        Helper.DoMsg \"warning\"\n"
    "    Case \"done\"\n"
    "        CommandInfo.sResult = \"done's own answer\"\n"
    "        CommandInfo.complete = \"true\"\n"
    "        Helper.DoMsg \"done\"\n"
    "    Case \"fail\"\n"
    "        Helper.DoMsg \"about to fail\"\n"
    "        Err.Raise 1000, \"src\", \"desc\"\n"
    "    Case \"hello\"\n"
    "        CommandInfo.sResult = \"Hello, \" & sCommandArg & \"!\"\n"
    "        CommandInfo.complete = \"true\"\n"
    "    End Select\n"
    "End Sub\n"
    "Sub ParseTag(sTag)\n"
    "    CommandInfo.sResult = \"tag \" & sTag\n"
    "    CommandInfo.complete = \"true\"\n"
    "End Sub\n"
    "Sub ReceiveNotify(sNotifyCode, sText, sContactName)\n"
    "    If sNotifyCode = \"first\" Then Helper.DoMsg \"first\"\n"
    "    If sNotifyCode = \"second\" Then\n"
    "        RNotify.sTextToSend = \"reply to second\"\n"
    "        RNotify.complete = \"true\"\n"
    "    End If\n"
    "End Sub\n";

TEST_F(ReentryTest, ANestedCallDoesNotChangeTheAnswerOfTheCallItInterrupted) {
    writeScript(L"vbscripts\\a.vbs", kNestedAnswers);
    ASSERT_TRUE(initialize().result.isTrue());

    enum class Kind { Command, Tag, Notify };
    struct Call {
        Kind kind;
        const wchar_t* name;
        const wchar_t* argument;
        bool claimed;
        const wchar_t* answer;
    };
    struct Case {
        const char* name;
        Call outer;
        Call nested;
    };
    const Call hello{Kind::Command, L"hello", L"Ada", true, L"Hello, Ada!"};
    const Call done{Kind::Command, L"done", L"", true, L"done's own answer"};
    const Call warn{Kind::Command, L"warn", L"", false, L""};
    const Case cases[] = {
        {"a box, then nothing claimed", warn, hello},
        {"claimed before the box, nobody claims inside",
         done,
         {Kind::Command, L"nobody", L"", false, L""}},
        {"claimed before the box, another claim inside", done, hello},
        {"a box, then a run-time error", {Kind::Command, L"fail", L"", false, L""}, hello},
        {"a tag inside a command's box", warn, {Kind::Tag, L"(t)", L"", true, L"tag (t)"}},
        {"a notification inside a notification's box",
         {Kind::Notify, L"first", L"", false, L""},
         {Kind::Notify, L"second", L"", true, L"reply to second"}},
    };
    const auto run = [this](const Call& call) {
        switch (call.kind) {
            case Kind::Tag:
                return tag(call.name);
            case Kind::Notify:
                return notify(call.name, L"text", L"contact@example.com");
            case Kind::Command:
            default:
                return command(call.name, call.argument);
        }
    };
    const auto expectAnswer = [](const Answer& answer, const Call& call) {
        ASSERT_TRUE(answer.call.ok()) << answer.call.describe();
        EXPECT_EQ(answer.claimed(), call.claimed) << answer.call.result.describe();
        EXPECT_EQ(answer.text, call.answer);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Answer nested{{}, L"not run"};
        boxes_.whileNextBoxOpen([&] { nested = run(c.nested); });
        const Answer outer = run(c.outer);
        EXPECT_EQ(boxes_.pendingActions(), 0u) << "no box was shown";
        {
            SCOPED_TRACE("nested");
            expectAnswer(nested, c.nested);
        }
        {
            SCOPED_TRACE("outer");
            expectAnswer(outer, c.outer);
        }
    }
}

// A nested shut-down and a new start-up in the box: the outer start-up returns what the new
// one gave. A nested start-up followed by a shut-down leaves the plug-in shut down: false.
TEST_F(ReentryTest, TheOuterStartUpReturnsWhatTheSessionNowRunningGave) {
    writeScript(L"vbscripts\\a.vbs", std::string("Helper.DoMsg \"loading\"\n") + kVbsCommands);
    boxes_.whileNextBoxOpen([this] {
        nestedInit_ = initialize();
        nestedUninit_ = plugin_.Uninitialize();
    });
    CallResult outer = initialize();
    ASSERT_TRUE(outer.ok()) << outer.describe();
    EXPECT_EQ(boxes_.pendingActions(), 0u);
    EXPECT_TRUE(nestedInit_.result.isTrue()) << nestedInit_.describe();
    EXPECT_TRUE(outer.result.isFalse()) << outer.result.describe();
    EXPECT_FALSE(command(L"plain").claimed());

    // A nested start-up that fails: the outer one says false too.
    boxes_.clear();
    boxes_.whileNextBoxOpen([this] {
        writeScript(L"vbscripts\\a.vbs", "Err.Raise 1000, \"src\", \"desc\"\n");
        nestedInit_ = initialize();
    });
    writeScript(L"vbscripts\\b.vbs", "Helper.DoMsg \"loading\"\n");
    std::filesystem::remove(std::filesystem::path(dir_) / L"vbscripts\\a.vbs");
    outer = initialize();
    ASSERT_TRUE(outer.ok()) << outer.describe();
    EXPECT_TRUE(nestedInit_.result.isFalse()) << nestedInit_.describe();
    EXPECT_TRUE(outer.result.isFalse()) << outer.result.describe();
}

}  // namespace
}  // namespace tessarin::e2e
